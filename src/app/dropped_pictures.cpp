// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/dropped_pictures.h"

#include "pictures/picture_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>

#include <sys/resource.h>

#include <algorithm>
#include <utility>

// A run under AddressSanitizer or ThreadSanitizer reserves terabytes of address space for its own
// bookkeeping, so there the set maker's address space is left unlimited; its resident memory is
// still watched.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SLYDRA_UNLIMITED_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SLYDRA_UNLIMITED_ADDRESS_SPACE 1
#endif
#endif

namespace slydra::app {

namespace {

using pictures::PictureLibrary;

// Lines for the player start with a capital and end with a full stop.
QString sentence(QString line) {
    if (!line.isEmpty()) {
        line[0] = line[0].toUpper();
    }
    if (!line.endsWith(QLatin1Char('.'))) {
        line += QLatin1Char('.');
    }
    return line;
}

// The prompt shows this many lines about files at most; a drop of more has them in the details.
constexpr qsizetype kLinesInPrompt = 6;

const QString kToolPrefix = QStringLiteral("slydra-makeset: ");
const QString kToolWarning = QStringLiteral("slydra-makeset: warning: ");

// A dropped file as messages name it: by its own name, which is what the player dragged.
QString shownFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return PictureLibrary::shownName(name.isEmpty() ? path : name);
}

QString cannotRead(const QString& shown, const QString& why) {
    return QStringLiteral("cannot read the picture %1: %2").arg(shown, why);
}

QString cannotMake(const QString& shown, const QString& why) {
    return QStringLiteral("cannot make a picture set from %1: %2").arg(shown, why);
}

// What the set maker said went wrong, as a line about the file `path`. It names the file as it
// was given; the line names it as the game's messages do, whatever the name holds.
QString refusalFrom(const QString& err, const QString& path) {
    // The last complaint, from its prefix on; the whole text when there is none.
    QString said = err.mid(err.lastIndexOf(QLatin1Char('\n') + kToolPrefix) + 1);
    if (said.startsWith(kToolPrefix)) {
        said.remove(0, kToolPrefix.size());
    }
    while (said.endsWith(QLatin1Char('\n'))) {
        said.chop(1);
    }
    const QString shown = shownFile(path);
    for (const QString& named : {path, PictureLibrary::shownName(path)}) {
        const QString prefix = QStringLiteral("cannot read the picture %1: ").arg(named);
        if (said.startsWith(prefix)) {
            return cannotRead(shown, said.mid(prefix.size()).replace(QLatin1Char('\n'), ' '));
        }
    }
    return cannotMake(shown, said.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// The set's name from the set maker's line about it; empty when there is none. The name comes
// first, and a set's name holds no space or dot, so whatever follows cannot be taken for it.
QString madeSetFrom(const QString& out) {
    static const QRegularExpression made(
        QStringLiteral("\\AMade the picture set ([A-Za-z0-9_-]{1,64})\\.html in "));
    const QRegularExpressionMatch match = made.match(out);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString warningFrom(const QString& err) {
    for (const QString& line : err.split(QLatin1Char('\n'))) {
        if (line.startsWith(kToolWarning)) {
            return line.mid(kToolWarning.size());
        }
    }
    return QString();
}

// The peak resident memory of a running process, in bytes, or 0 when it cannot be read.
qint64 peakResidentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

}  // namespace

bool offersLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

DropMessage dropMessage(const DroppedPictures& dropped) {
    QStringList lines;
    for (const QString& line : dropped.refusals + dropped.warnings) {
        lines.append(sentence(line));
    }
    DropMessage message;
    QStringList prompt = lines;
    if (lines.size() > kLinesInPrompt) {
        prompt = lines.first(kLinesInPrompt - 1);
        prompt.append(QStringLiteral("And %1 more; the details list them all.")
                          .arg(lines.size() - prompt.size()));
        message.details = lines.join(QLatin1Char('\n'));
    }
    if (!dropped.refusals.isEmpty()) {
        prompt.append(
            dropped.madeSets.isEmpty()
                ? QStringLiteral("No picture set was made; the current picture stays in play.")
                : QStringLiteral("The picture set \"%1.html\" is now in play.")
                      .arg(dropped.madeSets.front()));
    }
    message.prompt = prompt.join(QLatin1Char('\n'));
    return message;
}

PictureDrops::PictureDrops(QString setMaker, QString playerFolder)
    : m_setMaker(std::move(setMaker)), m_playerFolder(std::move(playerFolder)) {
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_process,
                     [this] { end(Ended::TookTooLong); });
    // The peak is kept by the kernel, so a look finds a peak that came and went since the last.
    m_memoryCheck.setInterval(20);
    QObject::connect(&m_memoryCheck, &QTimer::timeout, &m_process, [this] { checkMemory(); });
    QObject::connect(
        &m_process, &QProcess::finished, &m_process,
        [this](int exitCode, QProcess::ExitStatus status) { finished(exitCode, status); });
    m_process.setStandardInputFile(QProcess::nullDevice());
}

PictureDrops::~PictureDrops() {
    cancel();
}

void PictureDrops::add(const QList<QUrl>& urls) {
    m_drops.push_back({urls, 0, {}});
    startNext();
}

void PictureDrops::cancel() {
    m_drops.clear();
    m_deadline.stop();
    m_memoryCheck.stop();
    if (m_process.state() != QProcess::NotRunning) {
        const QSignalBlocker quiet(m_process);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PictureDrops::startNext() {
    while (m_process.state() == QProcess::NotRunning && !m_drops.empty()) {
        Drop& drop = m_drops.front();
        if (drop.next < drop.urls.size()) {
            const QUrl url = drop.urls[drop.next++];
            start(url, drop.result);
            continue;
        }
        const DroppedPictures done = std::move(drop.result);
        m_drops.pop_front();
        if (dropDone) {
            dropDone(done);
        }
    }
}

void PictureDrops::start(const QUrl& url, DroppedPictures& result) {
    if (!url.isLocalFile()) {
        result.refusals.append(cannotRead(PictureLibrary::shownName(url.toDisplayString()),
                                          QStringLiteral("it is not a file on this computer")));
        return;
    }
    m_path = url.toLocalFile();
    const QString shown = shownFile(m_path);
    if (m_playerFolder.isEmpty()) {
        result.refusals.append(
            cannotMake(shown, QStringLiteral("there is no folder for your own picture sets")));
        return;
    }
    if (!QDir().mkpath(m_playerFolder)) {
        result.refusals.append(
            cannotMake(shown, QStringLiteral("cannot create the folder %1").arg(m_playerFolder)));
        return;
    }
    // Ended before its time, a run is ended by SIGKILL, which leaves no core file either way.
    const rlim_t addressSpace = rlim_t(m_limits.memoryBytes) + (rlim_t(2) << 30);
    m_process.setChildProcessModifier([addressSpace] {
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
#ifndef SLYDRA_UNLIMITED_ADDRESS_SPACE
        const struct rlimit space { addressSpace, addressSpace };
        ::setrlimit(RLIMIT_AS, &space);
#else
        (void)addressSpace;
#endif
    });
    // The set is named after the file, made valid and free by the set maker under its lock.
    // After "--", a file whose name starts with '-' is not taken for an option.
    m_process.start(m_setMaker,
                    {QStringLiteral("--library"), m_playerFolder, QStringLiteral("--free-name"),
                     QStringLiteral("--"), m_path, QFileInfo(m_path).completeBaseName()});
    if (!m_process.waitForStarted()) {
        result.refusals.append(
            cannotMake(shown, QStringLiteral("the set maker %1 cannot be started: %2")
                                  .arg(m_setMaker, m_process.errorString())));
        return;
    }
    m_ended = Ended::No;
    m_deadline.start(m_limits.time);
    m_memoryCheck.start();
}

void PictureDrops::checkMemory() {
    if (peakResidentBytes(m_process.processId()) > m_limits.memoryBytes) {
        end(Ended::TookTooMuchMemory);
    }
}

void PictureDrops::end(Ended why) {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_ended = why;
    m_process.kill();
}

void PictureDrops::finished(int exitCode, QProcess::ExitStatus status) {
    m_deadline.stop();
    m_memoryCheck.stop();
    if (m_drops.empty()) {
        return;
    }
    DroppedPictures& result = m_drops.front().result;
    const QString out = QString::fromUtf8(m_process.readAllStandardOutput());
    const QString err = QString::fromUtf8(m_process.readAllStandardError());
    const QString shown = shownFile(m_path);
    const QString made =
        status == QProcess::NormalExit && exitCode == 0 ? madeSetFrom(out) : QString();
    if (m_ended == Ended::TookTooLong) {
        result.refusals.append(cannotMake(
            shown, QStringLiteral("it took longer than the %1 seconds allowed, so it was stopped")
                       .arg(double(m_limits.time.count()) / 1000.0)));
    } else if (m_ended == Ended::TookTooMuchMemory) {
        result.refusals.append(cannotMake(
            shown,
            QStringLiteral("it took more than the %1 MiB of memory allowed, so it was stopped")
                .arg(m_limits.memoryBytes / (1024 * 1024))));
    } else if (status != QProcess::NormalExit) {
        result.refusals.append(
            cannotMake(shown, QStringLiteral("the set maker stopped unexpectedly on it")));
    } else if (!made.isEmpty()) {
        result.madeSets.append(made);
        if (const QString warning = warningFrom(err); !warning.isEmpty()) {
            result.warnings.append(QStringLiteral("the picture set \"%1\" was made from %2, but %3")
                                       .arg(made, shown, warning));
        }
    } else if (exitCode != 0 && !err.isEmpty()) {
        result.refusals.append(refusalFrom(err, m_path));
    } else {
        result.refusals.append(cannotMake(
            shown, QStringLiteral("the set maker ended with status %1 and made no set that it "
                                  "named")
                       .arg(exitCode)));
    }
    m_ended = Ended::No;
    // Out of the signal first: the next run reuses the process.
    QTimer::singleShot(0, &m_process, [this] { startNext(); });
}

}  // namespace slydra::app
