// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>

class QMimeData;

namespace slydra::app {

// Whether a drag carries anything the window could make a set from: a file on this computer.
bool offersLocalFiles(const QMimeData* data);

// What came of the pictures dropped on the window.
struct DroppedPictures {
    QStringList madeSets;  // the names of the sets made, in the order the files came
    QStringList refusals;  // for each file that became no set, a line naming it and saying why
    QStringList warnings;  // for each set made whose tiles look alike, a line saying so
};

// The message for the player about a drop: `prompt` is empty when there is nothing to say. A
// long list of files keeps its first lines in the prompt, so that the box fits on any screen,
// and has them all in `details`.
struct DropMessage {
    QString prompt;
    QString details;
};
DropMessage dropMessage(const DroppedPictures& dropped);

// How much a set maker's run may take before it is ended.
struct SetMakerLimits {
    std::chrono::milliseconds time{30'000};
    // Resident memory; the run's address space is held to a few times this as well, so that
    // one large claim fails at once rather than between two looks.
    qint64 memoryBytes = qint64(1536) * 1024 * 1024;
};

// Makes a set in the player's library from each picture file dropped on the window, each in a
// child process of the set maker's own program, so that a picture that hangs or exhausts its
// reader takes only that process with it, and the window goes on painting and answering
// meanwhile. One file at a time: a drop while another is being made waits its turn.
class PictureDrops {
public:
    // `setMaker` is the slydra-makeset program; the sets go to the player's library
    // `playerFolder`, named after their files and never as a set of the game's own library
    // beside the set maker.
    PictureDrops(QString setMaker, QString playerFolder);
    ~PictureDrops();
    PictureDrops(const PictureDrops&) = delete;
    PictureDrops& operator=(const PictureDrops&) = delete;

    void setLimits(const SetMakerLimits& limits) { m_limits = limits; }
    const SetMakerLimits& limits() const { return m_limits; }

    // Called once for each drop, in order, when all its files are done.
    std::function<void(const DroppedPictures&)> dropDone;

    void add(const QList<QUrl>& urls);
    // Whether a drop is under way or waiting.
    bool busy() const { return !m_drops.empty(); }
    // Ends the run under way and forgets the drops still waiting, reporting none. The set
    // maker's next run settles whatever an ended one left in the library.
    void cancel();
    // The running set maker's process id, or 0 when none runs.
    qint64 runningProcessId() const { return m_process.processId(); }

private:
    struct Drop {
        QList<QUrl> urls;
        qsizetype next = 0;
        DroppedPictures result;
    };
    enum class Ended { No, TookTooLong, TookTooMuchMemory };

    void startNext();
    // Starts the set maker on the file, or adds to `result` why not.
    void start(const QUrl& url, DroppedPictures& result);
    void finished(int exitCode, QProcess::ExitStatus status);
    void checkMemory();
    void end(Ended why);

    QString m_setMaker;
    QString m_playerFolder;
    SetMakerLimits m_limits;
    std::deque<Drop> m_drops;
    QProcess m_process;
    QTimer m_deadline;
    QTimer m_memoryCheck;
    QString m_path;  // the file the running set maker reads
    Ended m_ended = Ended::No;
};

}  // namespace slydra::app
