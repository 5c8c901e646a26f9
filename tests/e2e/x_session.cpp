// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x_session.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sys/prctl.h>
#include <csignal>

namespace slydra::e2e {

namespace {

// Runs a private X server, starts the game and helper programs on it, and asks command-line tools
// what is on the screen. startServer comes first: it learns the display number that makeProcess
// then hands to the processes started later. Titles, geometry and screenshots go through tool(),
// which runs one program to its end and returns its standard output. Failures come back as false
// or nullopt, with the reason in m_error. Waiting is done by polling against a deadline, since no
// event loop runs.
constexpr int kStopTimeoutMs = 3000;
// Between two looks at the screen while waiting for it to change: short against the game's
// reaction, long enough not to keep a 2-core machine busy with screenshots.
constexpr int kPollIntervalMs = 100;

// Asks with SIGTERM first and kills only after three seconds without an end, so a call can take up
// to six. Null and already ended processes are fine, which lets callers pass members that were
// never started.
void stop(QProcess* process) {
    if (!process || process->state() == QProcess::NotRunning) {
        return;
    }
    process->terminate();
    if (!process->waitForFinished(kStopTimeoutMs)) {
        process->kill();
        process->waitForFinished(kStopTimeoutMs);
    }
}

// Nothing reads a child's output while a test runs without an event loop: it waits in the pipe.
QString readAllWaiting(QProcess* process) {
    QByteArray out;
    // Goes on until 50 ms pass with nothing new. The output is taken out of the process, so a
    // second call returns only what was written since.
    do {
        out += process->readAll();
    } while (process->waitForReadyRead(50));
    return QString::fromLocal8Bit(out + process->readAll());
}

}  // namespace

XSession::XSession() = default;

XSession::~XSession() {
    // The game first, so it does not see its display vanish under it.
    stop(m_game.get());
    // Helpers end in the reverse order of their start, and before the server they are connected
    // to.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it) {
        stop(it->get());
    }
    stop(m_server.get());
}

std::unique_ptr<QProcess> XSession::makeProcess() const {
    auto process = std::make_unique<QProcess>();
    // Runs in the child between fork and exec. The kernel then sends SIGTERM to the child when its
    // parent dies, so a test that crashes without running the destructor leaves no server or game
    // behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Empty until startServer has read the number; the server itself is therefore started without
    // a DISPLAY of ours.
    if (!m_display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), m_display);
    }
    // The suite may run with Qt's offscreen platform set for its widget tests; the game must
    // open a real window on this server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The inherited file holds keys for the surrounding session's display, not for this server,
    // which is started without an -auth file.
    env.remove(QStringLiteral("XAUTHORITY"));
    process->setProcessEnvironment(env);
    return process;
}

// Returns false so that bool methods can end with "return fail(...)". A later failure replaces the
// message and a success does not clear it, so m_error means something only right after a failed
// call.
bool XSession::fail(const QString& message) {
    m_error = message;
    return false;
}

bool XSession::startServer(QSize screen) {
    m_server = makeProcess();
    // -displayfd picks a free display number itself and writes it to our pipe once the server
    // accepts connections, so parallel tests never race for a number.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // The number goes to standard output, descriptor 1, and the separate channels keep the
    // server's messages out of it. A 1024 by 768 screen is passed as "1024x768x24", 24 being the
    // colour depth.
    m_server->start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server->waitForStarted(kStopTimeoutMs)) {
        return fail(QStringLiteral("Xvfb did not start: ") + m_server->errorString());
    }
    QByteArray out;
    QDeadlineTimer deadline(10000);
    // The newline marks the number as complete: "12" might arrive as "1" and "2\n", and parsing
    // early would give display 1.
    while (!out.contains('\n')) {
        // A server that has already ended is reported at once instead of after the full ten
        // seconds.
        if (deadline.hasExpired() || m_server->state() == QProcess::NotRunning) {
            return fail(QStringLiteral("Xvfb gave no display number: ") +
                        QString::fromLocal8Bit(m_server->readAllStandardError()));
        }
        // At least 1 ms, as the deadline may run out between the check above and this call.
        m_server->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += m_server->readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        return fail(QStringLiteral("Xvfb wrote no display number: ") + QString::fromLatin1(out));
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

bool XSession::startGame(const QString& program,
                         const std::function<void(QProcessEnvironment&)>& environment) {
    m_game = makeProcess();
    // The callback gets the environment makeProcess prepared, so it can add to it or override it,
    // DISPLAY and QT_QPA_PLATFORM included. It has to be set before start() to reach the child.
    if (environment) {
        QProcessEnvironment env = m_game->processEnvironment();
        environment(env);
        m_game->setProcessEnvironment(env);
    }
    m_game->setProcessChannelMode(QProcess::MergedChannels);
    // Keeps the game from finding files through the directory the test happens to be run from.
    m_game->setWorkingDirectory(QDir::tempPath());
    m_game->start(program, {});
    // Says only that the program is running; its window comes later, see waitForGameWindow.
    if (!m_game->waitForStarted(kStopTimeoutMs)) {
        return fail(program + QStringLiteral(" did not start: ") + m_game->errorString());
    }
    return true;
}

bool XSession::startHelper(const QString& program, const QStringList& args,
                           const std::function<void(QProcessEnvironment&)>& environment) {
    auto helper = makeProcess();
    if (environment) {
        QProcessEnvironment env = helper->processEnvironment();
        environment(env);
        helper->setProcessEnvironment(env);
    }
    helper->setProcessChannelMode(QProcess::MergedChannels);
    helper->setWorkingDirectory(QDir::tempPath());
    helper->start(program, args);
    if (!helper->waitForStarted(kStopTimeoutMs)) {
        return fail(program + QStringLiteral(" did not start: ") + helper->errorString());
    }
    // Stored only once started, so a helper that failed is dropped here and m_helpers keeps the
    // order of starting.
    m_helpers.push_back(std::move(helper));
    return true;
}

QString XSession::helperOutput() {
    QString out;
    for (const auto& helper : m_helpers) {
        out += readAllWaiting(helper.get());
    }
    return out;
}

bool XSession::gameRunning() const {
    return m_game && m_game->state() == QProcess::Running;
}

QString XSession::gameOutput() {
    return m_game ? readAllWaiting(m_game.get()) : QString();
}

std::optional<QByteArray> XSession::tool(const QString& program, const QStringList& args,
                                         int timeoutMs) {
    auto process = makeProcess();
    process->start(program, args);
    // Output is collected while waiting, so a large one, such as a screenshot, does not block the
    // tool on a full pipe. A program that cannot be started also ends up in this branch, where
    // stop() has nothing left to do.
    if (!process->waitForFinished(timeoutMs)) {
        stop(process.get());
        fail(QStringLiteral("%1 %2 did not finish").arg(program, args.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    // Some tools use the exit code as an answer: xdotool search ends with 1 when no window
    // matches, so nullopt can simply mean "none yet".
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, args.join(QLatin1Char(' ')),
                      QString::fromLocal8Bit(process->readAllStandardError())));
        return std::nullopt;
    }
    return process->readAllStandardOutput();
}

std::optional<std::pair<QString, QString>> XSession::titles(const QString& window) {
    const auto out = tool(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), window, QStringLiteral("WM_NAME"), QStringLiteral("_NET_WM_NAME")});
    if (!out) {
        return std::nullopt;
    }
    // WM_NAME(STRING) = "Form1"  and  _NET_WM_NAME(UTF8_STRING) = "Form1"
    auto value = [&](const QString& property) {
        // The anchor at the line start keeps WM_NAME from matching inside the _NET_WM_NAME line. A
        // property the window does not have gives no match and so an empty string.
        const QRegularExpression line(QStringLiteral("^%1\\([A-Z0-9_]+\\) = \"(.*)\"$")
                                          .arg(QRegularExpression::escape(property)),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromUtf8(*out));
        return match.hasMatch() ? match.captured(1) : QString();
    };
    return std::make_pair(value(QStringLiteral("WM_NAME")), value(QStringLiteral("_NET_WM_NAME")));
}

std::optional<QString> XSession::waitForWindow(const QString& title, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // xdotool's name search ignores case and matches either title property, so every window it
    // offers is checked for the exact title before it counts.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    // Looks at least once, even with a timeout of zero.
    do {
        const auto out = tool(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), pattern});
        if (out) {
            for (const QString& window :
                 QString::fromLatin1(*out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // The window may have gone since the search; titles() then gives nullopt and the
                // loop moves on to the next one.
                const auto names = titles(window);
                if (names && (names->first == title || names->second == title)) {
                    return window;
                }
            }
        }
        QThread::msleep(kPollIntervalMs);
    } while (!deadline.hasExpired());
    QString game = QStringLiteral("the game is running");
    if (m_game && m_game->state() == QProcess::NotRunning) {
        game = QStringLiteral("the game ended with %1").arg(m_game->exitCode());
    }
    // Has to run before the fail() below, because a failing tool() would overwrite that message.
    const QString windows = QString::fromLatin1(
        tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
            .value_or(QByteArray()));
    // The texts from outside go in last and in one call, so a "%1" in the game's output is not
    // taken for a placeholder. Reading gameOutput() here empties it: a later log shows only what
    // came after. The server must have been created, as m_server is used unchecked.
    fail(QStringLiteral("no window titled \"%1\" on %2 within %3 ms; %4; it wrote: %5; the "
                        "server has: %6; the server wrote: %7")
             .arg(title, m_display)
             .arg(timeoutMs)
             .arg(game, gameOutput(), windows,
                  QString::fromLocal8Bit(m_server->readAllStandardError())));
    return std::nullopt;
}

// Window ids as text, one per visible window whose instance name is exactly "slydra". An empty
// list can mean no such window or a failed search.
QStringList XSession::gameWindows() {
    const auto out = tool(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--classname"), QStringLiteral("^slydra$")});
    return out ? QString::fromLatin1(*out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QStringList();
}

std::optional<XSession::GameWindow> XSession::startGameWindow(
    const QString& program, const std::function<void(QProcessEnvironment&)>& environment,
    QSize screen) {
    // The order matters: the game needs the display number from startServer, and it is not started
    // when that fails.
    if (!startServer(screen) || !startGame(program, environment)) {
        return std::nullopt;
    }
    return waitForGameWindow();
}

std::optional<XSession::GameWindow> XSession::waitForGameWindow() {
    const auto window = waitForWindow(QStringLiteral("Form1"), 20000);
    if (!window) {
        return std::nullopt;
    }
    const auto client = geometry(*window);
    if (!client) {
        return std::nullopt;
    }
    return GameWindow{*window, *client};
}

// Position and size without the window manager's frame, in the screen coordinates that
// screenshot() uses too.
std::optional<QRect> XSession::geometry(const QString& window) {
    const auto out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!out) {
        return std::nullopt;
    }
    const QString text = QString::fromLatin1(*out);
    auto number = [&](const char* label) -> std::optional<int> {
        // Turns a line such as "  Width: 398" into 398. The minus sign is allowed because a window
        // can lie partly beyond the left or top edge of the screen.
        const QRegularExpression line(
            QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(QLatin1String(label)),
            QRegularExpression::MultilineOption);
        const auto match = line.match(text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return match.captured(1).toInt();
    };
    // Checked before the numbers, since xwininfo prints a size for unmapped windows as well.
    if (!text.contains(QLatin1String("Map State: IsViewable"))) {
        fail(QStringLiteral("window %1 is not mapped").arg(window));
        return std::nullopt;
    }
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height) {
        fail(QStringLiteral("xwininfo gave no geometry: ") + text);
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

std::optional<QImage> XSession::screenshot() {
    const auto png =
        tool(QStringLiteral("import"),
             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!png) {
        return std::nullopt;
    }
    QImage image;
    if (!image.loadFromData(*png, "PNG")) {
        fail(QStringLiteral("import wrote no PNG"));
        return std::nullopt;
    }
    // The PNG may come with a palette or an alpha channel. In this format each pixel is opaque, so
    // it compares directly with values from qRgb() or QColor::rgb().
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> XSession::pollScreenshot(const std::function<bool(const QImage&)>& accept,
                                               int timeoutMs, QImage* last) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (auto shot = screenshot()) {
            // Copied before accept() judges it, so after a timeout the caller still has the last
            // rejected picture. It stays untouched if no screenshot succeeded.
            if (last) {
                *last = *shot;
            }
            if (accept(*shot)) {
                return shot;
            }
        }
        // A failed screenshot does not end the wait either; it is tried again until the deadline.
        QThread::msleep(kPollIntervalMs);
    } while (!deadline.hasExpired());
    fail(QStringLiteral("the screen did not show what was waited for within %1 ms").arg(timeoutMs));
    return std::nullopt;
}

bool XSession::xdotool(const QStringList& words) {
    // The limit covers the whole chain of words, including delays between clicks. Anything xdotool
    // prints is dropped.
    return tool(QStringLiteral("xdotool"), words, 30000).has_value();
}

void saveShot(const QImage& image, const QString& name) {
    // The macro has to expand to a string literal, as QStringLiteral builds the string at compile
    // time.
    const QString folder = QStringLiteral(SLYDRA_E2E_SHOTS);
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

std::optional<QImage> pollAndSaveShot(XSession& x, const std::function<bool(const QImage&)>& accept,
                                      const QRect& client, const QString& name, QImage& last,
                                      int timeoutMs) {
    const auto shot = x.pollScreenshot(accept, timeoutMs, &last);
    // Saved on success and on timeout alike, cut to the client area. The returned picture stays
    // whole, so screen coordinates remain valid in it.
    saveShot((shot ? *shot : last).copy(client), name);
    return shot;
}

void logGameOutputOnFailure(XSession& x) {
    if (QTest::currentTestFailed()) {
        // Read only after a failure, as gathering the output takes time. noquote() keeps its line
        // breaks readable instead of escaping them.
        qInfo().noquote() << "game output:" << x.gameOutput();
    }
}

}  // namespace slydra::e2e
