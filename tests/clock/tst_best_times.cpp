// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock/best_times.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using slydra::clock::BestTimes;

namespace {

// Checks that best times per picture set survive on disk and that only deserving wins change them.
// Each test works in its own temporary folder, plays deals and wins into a BestTimes object, then
// looks at the file's bytes or builds a second object on the same folder to see what a later run
// would load. The helpers below read and write that file directly, so that tests can plant bad
// contents and inspect results without going through the class. The remaining tests cover damaged,
// unreadable and unwritable storage, and two objects sharing one file.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, just like an empty file, so a match with
    // non-empty bytes also proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing cuts the file to nothing first. The file is flushed and closed when the
    // function returns, so the next reader sees all the bytes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The records a file holds, as the game would read them in its next run.
QJsonObject setsIn(const QString& folder) {
    // A missing file, broken JSON or an absent "sets" ends as an empty object, so callers see a
    // failed comparison rather than a crash.
    return QJsonDocument::fromJson(contentsOf(folder + QStringLiteral("/best-times.json")))
        .object()
        .value(QLatin1String("sets"))
        .toObject();
}

// Deals before winning, because a win without a fresh deal of its own records nothing.
void win(BestTimes& times, const QString& set, std::int64_t secs) {
    times.dealt(set);
    times.won(secs);
}

}  // namespace

class TestBestTimes : public QObject {
    Q_OBJECT

private slots:
    void timesOutliveTheRun() {
        QTemporaryDir home;
        // Neither "state" nor "slydra" exists yet, so saving has to create both levels.
        const QString folder = home.filePath(QStringLiteral("state/slydra"));
        {
            // The inner block destroys this object before the next one is built, so the file is
            // the only way for the times to get across.
            BestTimes first(folder);
            win(first, QStringLiteral("bird.html"), 207);
            // The quotes and the accented letter check that a set's name survives JSON escaping
            // and encoding in both directions.
            win(first, QStringLiteral("a set \"quoted\" \u00e9.html"), 3601);
        }
        const BestTimes next(folder);
        QCOMPARE(next.best(QStringLiteral("bird.html")), std::optional<std::int64_t>(207));
        QCOMPARE(next.best(QStringLiteral("a set \"quoted\" \u00e9.html")),
                 std::optional<std::int64_t>(3601));
        QCOMPARE(next.best(QStringLiteral("elephant.html")), std::nullopt);

        // The format the manual page documents.
        const QJsonObject root = QJsonDocument::fromJson(contentsOf(next.filePath())).object();
        QCOMPARE(root.value(QLatin1String("version")).toInt(), 1);
        QCOMPARE(setsIn(folder).value(QLatin1String("bird.html")).toObject(),
                 (QJsonObject{{QLatin1String("seconds"), 207}}));
        // The state folder is the player's alone.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void theFirstWinAfterADealCounts_data() {
        // Deals and wins in order: a positive number is a win showing that many seconds, 0 a
        // deal of bird.html, -1 a deal of elephant.html.
        QTest::addColumn<QList<int>>("events");
        // In this column and the next, -1 means that no record is expected; among the events it is
        // a deal.
        QTest::addColumn<int>("bird");
        QTest::addColumn<int>("elephant");
        QTest::newRow("a better time replaces") << QList<int>{0, 300, 0, 200} << 200 << -1;
        QTest::newRow("a worse time keeps the best") << QList<int>{0, 200, 0, 300} << 200 << -1;
        QTest::newRow("an equal time keeps the best") << QList<int>{0, 200, 0, 200} << 200 << -1;
        // The win at 300 uses up the deal. The wins at 2 and 1 would be better times, but no deal
        // precedes them, so 300 stays.
        QTest::newRow("the second quick win is not counted")
            << QList<int>{0, 300, 2, 1} << 300 << -1;
        // The 2 is ignored as above; the second deal lets 250 count, and it beats 300.
        QTest::newRow("after another deal a win counts again")
            << QList<int>{0, 300, 2, 0, 250} << 250 << -1;
        // The 100 goes to elephant.html, the set dealt last before it. The later 400 belongs to
        // bird.html again and loses to its 300.
        QTest::newRow("each set its own") << QList<int>{0, 300, -1, 100, 0, 400} << 300 << 100;
        QTest::newRow("no deal, no record") << QList<int>{5} << -1 << -1;
    }
    void theFirstWinAfterADealCounts() {
        QFETCH(QList<int>, events);
        QFETCH(int, bird);
        QFETCH(int, elephant);
        QTemporaryDir home;
        BestTimes times(home.path());
        for (const int event : events) {
            if (event > 0) {
                times.won(event);
            } else {
                times.dealt(event == 0 ? QStringLiteral("bird.html")
                                       : QStringLiteral("elephant.html"));
            }
        }
        const auto expected = [](int secs) {
            return secs < 0 ? std::nullopt : std::optional<std::int64_t>(secs);
        };
        QCOMPARE(times.best(QStringLiteral("bird.html")), expected(bird));
        QCOMPARE(times.best(QStringLiteral("elephant.html")), expected(elephant));
        // Fresh objects read the file, so these two checks show that the disk agrees with the
        // memory checked above.
        QCOMPARE(BestTimes(home.path()).best(QStringLiteral("bird.html")), expected(bird));
        QCOMPARE(BestTimes(home.path()).best(QStringLiteral("elephant.html")), expected(elephant));
    }

    void nothingIsWrittenWithoutANewBest() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("slydra"));
        BestTimes times(folder);
        times.dealt(QStringLiteral("bird.html"));
        QVERIFY(!QFileInfo::exists(folder));
        // A clock set back gives no time.
        times.won(-5);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(times.best(QStringLiteral("bird.html")), std::nullopt);

        // The first real record, which also creates the folder and the file that the next step
        // overwrites.
        win(times, QStringLiteral("bird.html"), 60);
        // Hand-edited, still good: a worse time leaves the file as it is.
        const QByteArray edited =
            R"({"version": 1, "sets": {"bird.html": {"seconds": 60}}, "note": "mine"})";
        QVERIFY(write(times.filePath(), edited));
        // 61 is worse than 60, so no save is due. A rewrite would show up as a difference from the
        // hand-edited bytes.
        win(times, QStringLiteral("bird.html"), 61);
        QCOMPARE(contentsOf(times.filePath()), edited);
    }

    void aDamagedFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("bird.html 207\n");
        QTest::newRow("cut short")
            << QByteArray("{\"version\": 1, \"sets\": {\"bird.html\": {\"sec");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        QTest::newRow("no version") << QByteArray(R"({"sets": {}})");
        QTest::newRow("a later version") << QByteArray(R"({"version": 2, "sets": {}})");
        QTest::newRow("version as text") << QByteArray(R"({"version": "1", "sets": {}})");
        QTest::newRow("no sets") << QByteArray(R"({"version": 1})");
        QTest::newRow("negative seconds")
            << QByteArray(R"({"version": 1, "sets": {"bird.html": {"seconds": -1}}})");
        QTest::newRow("fractional seconds")
            << QByteArray(R"({"version": 1, "sets": {"bird.html": {"seconds": 1.5}}})");
        QTest::newRow("seconds as text")
            << QByteArray(R"({"version": 1, "sets": {"bird.html": {"seconds": "207"}}})");
        QTest::newRow("a plain number")
            << QByteArray(R"({"version": 1, "sets": {"bird.html": 207}})");
        QTest::newRow("too many seconds")
            << QByteArray(R"({"version": 1, "sets": {"bird.html": {"seconds": 1e300}}})");
        // This is well-formed JSON with a valid version and sets. The padding alone is
        // kMaxFileBytes long, so the whole file exceeds the limit and is refused for its size.
        QTest::newRow("larger than any list of sets")
            << QByteArray("{\"version\": 1, \"sets\": {}, \"x\": \"") +
                   QByteArray(BestTimes::kMaxFileBytes, 'x') + QByteArray("\"}");
        // One bad entry condemns the whole file: the good 5 seconds of a.html must not be loaded
        // either.
        QTest::newRow("one good entry, one bad")
            << QByteArray(R"({"version": 1, "sets": {"a.html": {"seconds": 5}, "b.html": {}}})");
    }
    void aDamagedFileIsKeptAside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("best-times.json"));
        QVERIFY(write(path, bytes));
        BestTimes times(home.path());
        QCOMPARE(times.best(QStringLiteral("a.html")), std::nullopt);
        QCOMPARE(times.best(QStringLiteral("bird.html")), std::nullopt);
        // Left alone until there is a time to keep.
        QCOMPARE(contentsOf(path), bytes);

        // The first time worth saving moves the old file aside and writes a new one, which holds
        // elephant.html alone.
        win(times, QStringLiteral("elephant.html"), 90);
        QCOMPARE(contentsOf(path + QStringLiteral(".damaged")), bytes);
        QCOMPARE(setsIn(home.path()).keys(), QStringList{QStringLiteral("elephant.html")});
        QCOMPARE(BestTimes(home.path()).best(QStringLiteral("elephant.html")),
                 std::optional<std::int64_t>(90));
    }

    void anEarlierCopyKeptAsideStays() {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("best-times.json"));
        // The name for the copy is already taken, so the second damaged file must get a numbered
        // name instead of replacing the first.
        QVERIFY(write(path + QStringLiteral(".damaged"), "first"));
        QVERIFY(write(path, "second"));
        BestTimes times(home.path());
        win(times, QStringLiteral("bird.html"), 90);
        QCOMPARE(contentsOf(path + QStringLiteral(".damaged")), QByteArray("first"));
        QCOMPARE(contentsOf(path + QStringLiteral(".damaged-2")), QByteArray("second"));
        QCOMPARE(setsIn(home.path()).keys(), QStringList{QStringLiteral("bird.html")});
    }

    void anUnreadableFileIsKeptAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
        QTest::newRow("a FIFO in its place") << QStringLiteral("fifo");
        QTest::newRow("no read permission") << QStringLiteral("mode 000");
    }
    void anUnreadableFileIsKeptAside() {
        QFETCH(QString, kind);
        // Root ignores permission bits, so the file would load normally and never be set aside.
        if (kind == QLatin1String("mode 000") && ::geteuid() == 0) {
            QSKIP("root reads any file");
        }
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("best-times.json"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The contents are valid, so the missing permission is the only reason left to set the
            // file aside.
            QVERIFY(write(path, R"({"version": 1, "sets": {}})"));
            QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        }
        // Never waits on a FIFO nobody writes to.
        BestTimes times(home.path());
        win(times, QStringLiteral("bird.html"), 90);
        // A file that could not be read gets a different suffix from one that was read and found
        // damaged.
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".unreadable")));
        QCOMPARE(BestTimes(home.path()).best(QStringLiteral("bird.html")),
                 std::optional<std::int64_t>(90));
    }

    void anUnwritableFolderKeepsTheTimesForTheRun_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file where a folder should be") << QStringLiteral("file parent");
        QTest::newRow("a read-only folder") << QStringLiteral("read-only");
        QTest::newRow("no folder at all") << QString();
    }
    void anUnwritableFolderKeepsTheTimesForTheRun() {
        QFETCH(QString, kind);
        if (kind == QLatin1String("read-only") && ::geteuid() == 0) {
            QSKIP("root writes into any folder");
        }
        QTemporaryDir home;
        QString folder;
        if (kind == QLatin1String("file parent")) {
            // A plain file named "state" blocks the path, so the folder "state/slydra" cannot be
            // created beneath it.
            QVERIFY(write(home.filePath(QStringLiteral("state")), "a file"));
            folder = home.filePath(QStringLiteral("state/slydra"));
        } else if (kind == QLatin1String("read-only")) {
            folder = home.filePath(QStringLiteral("slydra"));
            QVERIFY(QDir().mkdir(folder));
            // Without the write bit the owner can enter and list the folder but create nothing in
            // it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        BestTimes times(folder);
        win(times, QStringLiteral("bird.html"), 90);
        // The time lives on in this object's memory, while a fresh object on the same folder finds
        // nothing.
        QCOMPARE(times.best(QStringLiteral("bird.html")), std::optional<std::int64_t>(90));
        QCOMPARE(BestTimes(folder).best(QStringLiteral("bird.html")), std::nullopt);
        // With no folder the path would point at the root of the file system, which is outside
        // this test.
        if (!folder.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/best-times.json")));
        }
    }

    void anotherWindowsTimesAreKept() {
        QTemporaryDir home;
        // Both objects are built before anything is saved, so neither starts out knowing the
        // other's times.
        BestTimes one(home.path());
        BestTimes other(home.path());
        win(one, QStringLiteral("bird.html"), 100);
        // The 120 has to be weighed against the 100 that the first object saved meanwhile; judged
        // by what this object loaded at the start, it would wrongly become the best.
        win(other, QStringLiteral("bird.html"), 120);
        win(other, QStringLiteral("elephant.html"), 50);
        QCOMPARE(other.best(QStringLiteral("bird.html")), std::optional<std::int64_t>(100));
        const BestTimes next(home.path());
        QCOMPARE(next.best(QStringLiteral("bird.html")), std::optional<std::int64_t>(100));
        QCOMPARE(next.best(QStringLiteral("elephant.html")), std::optional<std::int64_t>(50));
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc include below
// supplies the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestBestTimes)
#include "tst_best_times.moc"
