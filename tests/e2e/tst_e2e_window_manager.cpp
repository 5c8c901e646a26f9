// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "staging.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace slydra::e2e;

namespace {

constexpr QSize kClientSize{398, 413};

QString number(int value) {
    return QString::number(value);
}

}  // namespace

// The game under a real X11 window manager, Openbox: the manager learns from the window's hints
// that it is not to be maximised or resized, and its own gesture for maximising, a double click
// on the title bar, leaves the window as it is.
class TstE2eWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid() && m_home.isValid());
        const QString program = stageShippedGame(m_folder.path());
        QVERIFY(!program.isEmpty());
        QVERIFY2(m_x.startServer(), qPrintable(m_x.error()));
        QVERIFY2(m_x.startHelper(QStringLiteral("openbox"), {},
                                 [this](QProcessEnvironment& env) {
                                     env.insert(QStringLiteral("HOME"), m_home.path());
                                     env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                                                m_home.filePath(QStringLiteral("config")));
                                 }),
                 qPrintable(m_x.error()));
        // The manager is there once it names itself on the root window.
        QDeadlineTimer deadline(10000);
        while (!m_x.tool(QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .value_or(QByteArray())
                    .contains("window id") &&
               !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        QVERIFY2(!deadline.hasExpired(), qPrintable(m_x.helperOutput()));

        QVERIFY2(m_x.startGame(program), qPrintable(m_x.error()));
        const auto game = m_x.waitForGameWindow();
        QVERIFY2(game, qPrintable(m_x.error()));
        m_window = game->id;
        m_client = game->client;
        QCOMPARE(m_client.size(), kClientSize);
    }

    void theManagerOffersNoMaximise() {
        // The manager sets the property once it has taken the window in.
        QString actions;
        QDeadlineTimer deadline(10000);
        while (!actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")) && !deadline.hasExpired()) {
            actions = QString::fromLatin1(
                m_x.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), m_window,
                                                   QStringLiteral("_NET_WM_ALLOWED_ACTIONS")})
                    .value_or(QByteArray()));
            QThread::msleep(50);
        }
        QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
        QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
        QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
        for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"}) {
            QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));
        }
    }

    void doubleClickingTheTitleBarLeavesTheWindowAsItIs() {
        const auto extents =
            m_x.tool(QStringLiteral("xprop"),
                     {QStringLiteral("-id"), m_window, QStringLiteral("_NET_FRAME_EXTENTS")});
        QVERIFY2(extents, qPrintable(m_x.error()));
        // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
        const QStringList sides = QString::fromLatin1(*extents)
                                      .section(QLatin1Char('='), 1)
                                      .trimmed()
                                      .split(QStringLiteral(", "));
        QVERIFY2(sides.size() == 4 && sides[2].toInt() > 4, extents->constData());
        const QPoint title(m_client.center().x(), m_client.top() - sides[2].toInt() / 2);
        QVERIFY2(
            m_x.xdotool({QStringLiteral("mousemove"), number(title.x()), number(title.y()),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}),
            qPrintable(m_x.error()));
        // The manager handles requests in the order they come: once it has changed the number
        // of desktops as asked after the clicks, it has done whatever the clicks made it do.
        QVERIFY2(m_x.xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("3")}),
                 qPrintable(m_x.error()));
        QDeadlineTimer deadline(10000);
        while (m_x.tool(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")})
                       .value_or(QByteArray())
                       .trimmed() != "3" &&
               !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        QVERIFY2(!deadline.hasExpired(), "the window manager did not answer");
        const auto state = m_x.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), m_window,
                                                              QStringLiteral("_NET_WM_STATE")});
        QVERIFY2(state, qPrintable(m_x.error()));
        QVERIFY2(!state->contains("MAXIMIZED"), state->constData());
        const auto client = m_x.geometry(m_window);
        QVERIFY2(client, qPrintable(m_x.error()));
        QCOMPARE(client->size(), kClientSize);
        QVERIFY(m_x.gameRunning());
    }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_home;
    XSession m_x;
    QString m_window;
    QRect m_client;
};

QTEST_GUILESS_MAIN(TstE2eWindowManager)
#include "tst_e2e_window_manager.moc"
