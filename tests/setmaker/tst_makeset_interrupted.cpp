// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-makeset killed at random moments and run twice at once: whatever happens, the game
// finds a set whole, old or new, and the next run leaves no trace of the interrupted one.
//
// The tool under test is built with its moves slowed (SLYDRA_MAKESET_MOVE_DELAY_US), so that a
// kill at a random moment often lands while files move into place. SLYDRA_KILL_TRIALS raises the
// number of trials for a longer run by hand.

#include "library_state.h"
#include "setmaker/gif_writer.h"
#include "setmaker/make_set.h"

#include "board/image_list.h"
#include "pictures/picture_library.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using slydra::pictures::PictureLibrary;
using slydra::test::FolderState;

namespace {

constexpr int kMoveDelayUs = 1500;

QImage picture(QColor from, QColor to) {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.fillRect(40, 120, 200, 30, Qt::black);
    return image;
}

// The files of one set in a library's state, by their path in the library.
FolderState filesOf(const FolderState& state, const QString& name) {
    FolderState files;
    for (auto it = state.begin(); it != state.end(); ++it) {
        if (it.key().startsWith("images/" + name) || it.key().startsWith("images/images/" + name)) {
            files.insert(it.key(), it.value());
        }
    }
    return files;
}

QStringList workFolders(const FolderState& state) {
    QStringList found;
    for (const QString& key : state.keys()) {
        if (key.contains("/.slydra-makeset-")) {
            found.append(key);
        }
    }
    return found;
}

// What the game makes of set `name` in `library`: nothing when it does not list it, else the
// set's files, which must load whole through the game's own code at both pixel ratios.
struct GameView {
    bool listed = false;
    QString fault;
    FolderState files;
};

GameView viewOf(const QString& library, const QString& name) {
    GameView view;
    view.files = filesOf(slydra::test::folderState(library), name);
    for (const qreal ratio : {1.0, 2.0}) {
        const PictureLibrary game(library, QString(), ratio);
        view.listed = game.ListPictureSets().contains(name + ".html");
        if (!view.listed) {
            return view;
        }
        slydra::board::ImageList tiles;
        if (const auto failure = game.loadWholeSet(tiles, name + "_")) {
            view.fault = PictureLibrary::failureMessage(name + ".html", *failure);
        }
    }
    return view;
}

class Tool {
public:
    void start(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SLYDRA_MAKESET_MOVE_DELAY_US", QString::number(kMoveDelayUs));
        m_process.setProcessEnvironment(env);
        m_process.start(SLYDRA_MAKESET_SLOWED, args);
        m_process.waitForStarted();
    }
    // SIGKILL: no handler of the tool's runs.
    void kill() { m_process.kill(); }
    bool finish() { return m_process.waitForFinished(60000); }
    bool killed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return m_process.exitCode(); }
    QString err() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

int trials(int usual) {
    const int asked = qEnvironmentVariableIntValue("SLYDRA_KILL_TRIALS");
    return asked > 0 ? asked : usual;
}

}  // namespace

class TestMakeSetInterrupted : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();
    void racingRuns_data();
    void racingRuns();

private:
    // The files of set "bird" made from picture 0 or 1 by a run that was not disturbed.
    FolderState m_made[2];
    QTemporaryDir m_folder;
};

void TestMakeSetInterrupted::initTestCase() {
    QVERIFY(m_folder.isValid());
    const QImage pictures[2] = {picture(QColor(200, 40, 40), QColor(250, 220, 60)),
                                picture(QColor(30, 60, 200), QColor(80, 220, 160))};
    for (int i = 0; i < 2; ++i) {
        const QString path = m_folder.filePath(QStringLiteral("picture%1.png").arg(i));
        QVERIFY(pictures[i].save(path));
        const QString library = m_folder.filePath(QStringLiteral("made%1").arg(i));
        QVERIFY(QDir().mkpath(library));
        Tool tool;
        tool.start({"--library", library, path, "bird"});
        QVERIFY(tool.finish());
        QCOMPARE(tool.exitCode(), 0);
        m_made[i] = filesOf(slydra::test::folderState(library), "bird");
        QCOMPARE(m_made[i].size(), 51);
    }
    QVERIFY(m_made[0] != m_made[1]);
}

void TestMakeSetInterrupted::killedAtRandomMoments_data() {
    QTest::addColumn<bool>("removing");  // --remove instead of replacing with --force
    QTest::addColumn<int>("count");
    QTest::newRow("replacing a set") << false << trials(40);
    QTest::newRow("removing a set") << true << trials(20);
}

void TestMakeSetInterrupted::killedAtRandomMoments() {
    QFETCH(bool, removing);
    QFETCH(int, count);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString library = scratch.path();
    auto plant = [&](int which) {
        for (auto it = m_made[which].begin(); it != m_made[which].end(); ++it) {
            QDir().mkpath(QFileInfo(library + "/" + it.key()).path());
            QFile file(library + "/" + it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(it.value()), it.value().size());
        }
    };
    plant(0);
    int current = 0;
    auto args = [&](int next) {
        return removing ? QStringList{"--library", library, "--remove", "bird"}
                        : QStringList{"--library", library, "--force",
                                      m_folder.filePath(QStringLiteral("picture%1.png").arg(next)),
                                      "bird"};
    };

    // How long a whole run takes here, so the kills spread over all of it.
    QElapsedTimer clock;
    clock.start();
    {
        Tool tool;
        tool.start(args(1));
        QVERIFY(tool.finish());
        QCOMPARE(tool.exitCode(), 0);
    }
    const qint64 runUs = clock.nsecsElapsed() / 1000;
    if (removing) {
        plant(0);
    } else {
        current = 1;
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int killedMidway = 0;  // killed before it finished, as opposed to finishing first
    int unlisted = 0;      // the page aside, or the set removed
    int old = 0;
    int done = 0;
    for (int trial = 1; trial <= count; ++trial) {
        const QString where = QStringLiteral("seed %1, trial %2").arg(seed).arg(trial);
        const int next = 1 - current;
        Tool tool;
        tool.start(args(next));
        QThread::usleep(static_cast<unsigned long>(random.bounded(runUs + runUs / 10)));
        tool.kill();
        QVERIFY(tool.finish());
        killedMidway += tool.killed();

        // Straight after the kill, as a game starting now finds the library.
        const GameView seen = viewOf(library, "bird");
        QVERIFY2(seen.fault.isEmpty(), qPrintable(where + ": " + seen.fault));
        if (seen.listed) {
            // The page comes in last and goes first: where it is, its own tiles are.
            QVERIFY2(seen.files == m_made[current] || seen.files == m_made[next],
                     qPrintable(where + ": a listed set mixes files"));
        } else {
            ++unlisted;
        }

        // The next run settles what the killed one left before it looks at the set.
        const slydra::makeset::MakeSetResult check =
            slydra::makeset::checkTarget("bird", library, true);
        QVERIFY2(check, qPrintable(where + ": " + check.message));
        const FolderState state = slydra::test::folderState(library);
        QVERIFY2(workFolders(state).isEmpty(),
                 qPrintable(where + ": " + workFolders(state).join(' ')));
        const GameView settled = viewOf(library, "bird");
        QVERIFY2(settled.fault.isEmpty(), qPrintable(where + ": " + settled.fault));
        if (removing && !settled.listed) {
            // Gone, every tile with it.
            QVERIFY2(settled.files.isEmpty(),
                     qPrintable(where + ": " + settled.files.keys().join(' ')));
            ++done;
            plant(current);
            continue;
        }
        QVERIFY2(settled.listed, qPrintable(where + ": the set is gone"));
        if (settled.files == m_made[next]) {
            ++done;
            current = next;
        } else {
            QVERIFY2(settled.files == m_made[current],
                     qPrintable(where + ": the set is neither the old one nor the new one"));
            ++old;
        }
    }
    qInfo(
        "%d trials (seed %u): %d killed before the end; straight after, the game did not list "
        "the set %d times; settled as it was %d times, made or removed %d times",
        count, seed, killedMidway, unlisted, old, done);
}

void TestMakeSetInterrupted::racingRuns_data() {
    QTest::addColumn<bool>("force");
    QTest::newRow("a new name, without --force") << false;
    QTest::newRow("with --force") << true;
}

void TestMakeSetInterrupted::racingRuns() {
    // Two runs started together make the same name from different pictures.
    QFETCH(bool, force);
    const int count = trials(8);
    int firstWon = 0;
    for (int trial = 1; trial <= count; ++trial) {
        const QString where = QStringLiteral("trial %1").arg(trial);
        QTemporaryDir library;
        QVERIFY(library.isValid());
        Tool tools[2];
        for (int i = 0; i < 2; ++i) {
            QStringList args{"--library", library.path(),
                             m_folder.filePath(QStringLiteral("picture%1.png").arg(i)), "bird"};
            if (force) {
                args.prepend("--force");
            }
            tools[i].start(args);
        }
        int made = 0;
        int winner = -1;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(tools[i].finish());
            const QString err = tools[i].err();
            if (tools[i].exitCode() == 0) {
                ++made;
                winner = i;
            } else {
                QCOMPARE(tools[i].exitCode(), 2);
                QVERIFY2(err.contains("already exists"), qPrintable(where + ": " + err));
            }
        }
        const GameView seen = viewOf(library.path(), "bird");
        QVERIFY2(seen.listed && seen.fault.isEmpty(), qPrintable(where + ": " + seen.fault));
        QVERIFY2(workFolders(slydra::test::folderState(library.path())).isEmpty(),
                 qPrintable(where));
        if (force) {
            // Both made it, one after the other: the set is one of the two, whole.
            QCOMPARE(made, 2);
            QVERIFY2(seen.files == m_made[0] || seen.files == m_made[1], qPrintable(where));
            firstWon += seen.files == m_made[1];
        } else {
            QCOMPARE(made, 1);
            QVERIFY2(seen.files == m_made[winner], qPrintable(where));
            firstWon += winner == 0;
        }
    }
    qInfo("%d trials: the first run started made the set %d times", count, firstWon);
}

QTEST_GUILESS_MAIN(TestMakeSetInterrupted)
#include "tst_makeset_interrupted.moc"
