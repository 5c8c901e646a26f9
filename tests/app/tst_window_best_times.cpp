// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Best times as the player meets them: won in the window, kept in the state folder, read by the
// next window, drawn in the list of sets.
#include "app/best_time_delegate.h"
#include "app/frm_main.h"
#include "support/fixture_library.h"
#include "support/recording_platform.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include <unistd.h>

using namespace slydra;
using app::BestTimeDelegate;
using app::Frm_Main;
using test::FixtureLibrary;

namespace {

// Tests compare the whole prompt, so the spacing and the carriage return count; the time follows
// as hours, minutes and seconds, such as 00:03:27.
const QString kWinPrefix = QStringLiteral("Y o u    w o n    t h e    G a m e \rTime Taken ");

// Sets an environment variable for one test and puts the old value back after it.
class Setting {
public:
    // A null value means "unset the variable"; an empty but non-null one would set it to an empty
    // string. The old value and whether there was one are read in the initializer list, before the
    // body changes anything.
    Setting(const char* name, const QByteArray& value)
        : m_name(name), m_was(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    // Goes by the flag rather than the saved bytes, so a variable that was set but empty comes
    // back as empty instead of vanishing.
    ~Setting() {
        if (m_wasSet) {
            qputenv(m_name, m_was);
        } else {
            qunsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    QByteArray m_was;
    bool m_wasSet;
};

// The program's library, made once: the bird and elephant sets and a set with a long name.
QString programLibrary() {
    // Static, so the folder lasts until the process ends and every test shares the one library.
    static QTemporaryDir dir;
    // The initializer of a static runs on the first call only, which keeps later calls from
    // building the library again. It must come after dir, whose path it uses.
    static const bool made = [] {
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        lib.addPage(QStringLiteral("a-rather-long-picture-name.html"));
        // The set maker's program, which the game runs for a dropped picture, beside it.
        return QFile::copy(QStringLiteral(SLYDRA_MAKESET), dir.filePath("slydra-makeset"));
    }();
    Q_UNUSED(made);
    return dir.path();
}

// Where XDG_STATE_HOME points: an absolute path in the test's folder, nowhere, or a path that is
// not absolute.
enum class StateHome { InTheTestsFolder, Unset, Relative };

// A home of the test's own, its state folder where XDG_STATE_HOME says, and a player's library
// for dropped pictures.
struct Home {
    // Unset passes a null QByteArray, which Setting takes as a request to remove the variable.
    // Both paths come from dir, so HOME always lies in the temporary folder, and the fallback
    // below it does too.
    explicit Home(StateHome stateHome = StateHome::InTheTestsFolder)
        : home("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home")))),
          state("XDG_STATE_HOME", stateHome == StateHome::Unset ? QByteArray()
                                  : stateHome == StateHome::Relative
                                      ? QByteArray("state")
                                      : QFile::encodeName(dir.filePath("state"))) {}
    QString library() const { return programLibrary(); }
    QString players() const { return dir.filePath(QStringLiteral("player")); }
    // Holds for the default StateHome only; with the other two the record lies below HOME, so
    // timesOutliveARestart builds its own path.
    QString recordFile() const {
        return dir.filePath(QStringLiteral("state/slydra/best-times.json"));
    }

    // Must stay ahead of the two settings: members are built in this order, and their values are
    // made from its path. On the way out the environment is put back first and the folder is
    // removed last.
    QTemporaryDir dir;
    Setting home;
    Setting state;
};

// One window on a Home. Several can be made on the same Home, one after another or side by side,
// and each new one has just the files there to learn earlier times from.
struct Game {
    explicit Game(const Home& home)
        : form(std::make_unique<Frm_Main>(platform, home.library(), home.players())) {}

    // clicked() takes no arguments, so the cell has to be set on the grid beforehand.
    void click(int row, int col) {
        form->Grid1.setRow(row);
        form->Grid1.setCol(col);
        form->Grid1View->clicked();
    }
    // The clock started by a click that slides nothing, `secs` seconds shown, then the last
    // slide of a board laid one slide from solved.
    void winIn(int secs) {
        // Cells 0 to 22 get 1 to 23 and the last two are emptied; then 24 goes in the corner,
        // which leaves the gap at (4, 3). The click on (0, 0) is not beside the gap, so nothing
        // slides. The click on (4, 4) moves 24 left into its place and solves the board. The clock
        // is moved by hand, so no real time has to pass.
        board::Grid& grid = form->Grid1;
        for (int i = 0; i < 25; ++i) {
            grid.setTextMatrix(i / 5, i % 5, i < 23 ? QString::number(i + 1) : QString());
        }
        grid.setTextMatrix(4, 4, QStringLiteral("24"));
        click(0, 0);
        platform.now += secs;
        form->gameClock().Timer1_Timer();
        click(4, 4);
    }
    // Out and back in at once: solved again.
    void winAgainIn(int secs) {
        // Needs the solved board that winIn leaves, with the gap at (4, 4). The first click slides
        // 24 right into the corner, the last one slides it back.
        click(4, 3);
        platform.now += secs;
        form->gameClock().Timer1_Timer();
        click(4, 4);
    }
    // Tells three cases apart: "(no entry)" when the list lacks the name, an empty string when the
    // entry has no time, and otherwise the time. A missing entry therefore can't pass for one
    // without a time.
    QString timeShownFor(const QString& entry) const {
        const int row = form->Combo1->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return row < 0 ? QStringLiteral("(no entry)")
                       : form->Combo1->itemData(row, BestTimeDelegate::kTimeRole).toString();
    }
    QString lastMessage() const {
        return platform.messages.isEmpty() ? QString() : platform.messages.back().prompt;
    }

    // Declared before form, since the window is built with it and must be destroyed before it.
    test::RecordingPlatform platform;
    std::unique_ptr<Frm_Main> form;
};

// Gives the path, or an empty string if saving fails. Coordinates stay below 140 and the product
// is reduced modulo 256, so each colour part is in range: at (139, 139) blue is 19321 % 256 = 121.
QString photoFile(const QString& folder) {
    QImage photo(140, 140, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixelColor(x, y, QColor(x, y, (x * y) % 256));
        }
    }
    const QString path = folder + QStringLiteral("/photo.png");
    return photo.save(path) ? path : QString();
}

}  // namespace

// Each test function makes its own Home first and its windows after it, so no times leak between
// tests and the windows are gone before their folder is. The _data functions supply the rows that
// QFETCH reads.
class TestWindowBestTimes : public QObject {
    Q_OBJECT

private slots:
    void timesOutliveARestart_data() {
        QTest::addColumn<StateHome>("stateHome");
        QTest::addColumn<QString>("folder");  // below the test's own folder
        QTest::newRow("XDG_STATE_HOME") << StateHome::InTheTestsFolder << "state/slydra";
        QTest::newRow("XDG_STATE_HOME unset") << StateHome::Unset << "home/.local/state/slydra";
        QTest::newRow("XDG_STATE_HOME relative, so ignored")
            << StateHome::Relative << "home/.local/state/slydra";
    }
    void timesOutliveARestart() {
        QFETCH(StateHome, stateHome);
        QFETCH(QString, folder);
        const Home home(stateHome);
        const QString file = home.dir.filePath(folder + QStringLiteral("/best-times.json"));
        {
            // The inner scope destroys this window before the next one opens, so the time seen
            // there can only have come from disk.
            Game first(home);
            QCOMPARE(first.timeShownFor(QStringLiteral("bird.html")), QString());
            first.form->Command1->click();
            // A deal alone writes no record.
            QVERIFY(!QFileInfo::exists(file));
            // 207 seconds are 3 minutes and 27 seconds.
            first.winIn(207);
            QCOMPARE(first.lastMessage(), kWinPrefix + QStringLiteral("00:03:27"));
            QCOMPARE(first.timeShownFor(QStringLiteral("bird.html")), QStringLiteral("00:03:27"));
            // Checked while the window is still open: the record is written at the win, not on
            // closing.
            QVERIFY(QFileInfo::exists(file));
        }
        Game next(home);
        QCOMPARE(next.timeShownFor(QStringLiteral("bird.html")), QStringLiteral("00:03:27"));
        QCOMPARE(next.timeShownFor(QStringLiteral("elephant.html")), QString());
        // The entries are the page names still: the game reads the chosen one by its text.
        QCOMPARE(next.form->Combo1->currentText(), QStringLiteral("bird.html"));
        QStringList entries;
        for (int row = 0; row < next.form->Combo1->count(); ++row) {
            entries.append(next.form->Combo1->itemText(row));
        }
        QCOMPARE(entries,
                 (QStringList{QStringLiteral("a-rather-long-picture-name.html"),
                              QStringLiteral("bird.html"), QStringLiteral("elephant.html")}));
    }

    // The first column picks the branch that deals the board, the second names the set that should
    // get the time. "start-up" matches no branch and plays the board the window opens with.
    void theFirstWinAfterEachDealCounts_data() {
        QTest::addColumn<QString>("deal");
        QTest::addColumn<QString>("set");
        QTest::newRow("start-up") << "start-up"
                                  << "bird.html";
        QTest::newRow("New Game") << "New Game"
                                  << "bird.html";
        QTest::newRow("Testing") << "Testing"
                                 << "bird.html";
        QTest::newRow("a chosen set") << "choice"
                                      << "elephant.html";
        // The list still names bird: the time goes to the set on the board.
        QTest::newRow("Change Pic twice") << "Change Pic"
                                          << "elephant.html";
        QTest::newRow("a dropped picture") << "drop"
                                           << "photo.html";
    }
    void theFirstWinAfterEachDealCounts() {
        QFETCH(QString, deal);
        QFETCH(QString, set);
        const Home home;
        Game game(home);
        if (deal == QLatin1String("New Game")) {
            game.form->Command1->click();
        } else if (deal == QLatin1String("Testing")) {
            game.form->Command3_Click();
        } else if (deal == QLatin1String("choice")) {
            game.form->Combo1->setCurrentIndex(game.form->Combo1->findText(set));
            game.form->Combo1_Click();
        } else if (deal == QLatin1String("Change Pic")) {
            game.form->Command4_Click();
            game.form->Command4_Click();
        } else if (deal == QLatin1String("drop")) {
            const QString photo = photoFile(home.dir.path());
            QVERIFY(!photo.isEmpty());
            game.form->picturesDropped({QUrl::fromLocalFile(photo)});
            // The drop is worked on after picturesDropped returns, so the event loop has to run
            // until it is no longer busy, for up to a minute.
            QVERIFY(QTest::qWaitFor([&] { return !game.form->pictureDrops().busy(); }, 60000));
            QCOMPARE(game.form->Combo1->currentText(), set);
        }
        // No deal may have shown a message, or the count of two below would not stand for the two
        // wins.
        QVERIFY(game.platform.messages.isEmpty());

        // The wins take 300, 2 and 1 seconds. Each message tells its own time, yet the record
        // stays at 00:05:00, because the quicker wins follow without a new deal.
        game.winIn(300);
        game.winAgainIn(2);
        QCOMPARE(game.platform.messages.size(), 2);
        QCOMPARE(game.lastMessage(), kWinPrefix + QStringLiteral("00:00:02"));
        game.winAgainIn(1);
        QCOMPARE(game.timeShownFor(set), QStringLiteral("00:05:00"));
        for (const QString& other :
             {QStringLiteral("bird.html"), QStringLiteral("elephant.html")}) {
            if (other != set) {
                QCOMPARE(game.timeShownFor(other), QString());
            }
        }
        QCOMPARE(Game(home).timeShownFor(set), QStringLiteral("00:05:00"));
    }

    void aBetterTimeReplacesAWorseOneDoesNot() {
        const Home home;
        Game game(home);
        // Seconds played, then the record expected afterwards: 300 sets it, 200 beats it, 250 and
        // 3661 leave it alone. The last also carries into the hours, as 01:01:01.
        const QList<std::pair<int, const char*>> games{
            {300, "00:05:00"}, {200, "00:03:20"}, {250, "00:03:20"}, {3600 + 61, "00:03:20"}};
        for (const auto& [secs, shown] : games) {
            // A new deal each round, as only the first win after one counts.
            game.form->Command1->click();
            game.winIn(secs);
            QCOMPARE(game.timeShownFor(QStringLiteral("bird.html")), QString::fromLatin1(shown));
        }
        QCOMPARE(game.lastMessage(), kWinPrefix + QStringLiteral("01:01:01"));
        QCOMPARE(Game(home).timeShownFor(QStringLiteral("bird.html")), QStringLiteral("00:03:20"));
    }

    void aDamagedRecordFileIsKeptAside() {
        const Home home;
        QVERIFY(QDir().mkpath(QFileInfo(home.recordFile()).path()));
        // Cut off before its closing braces, so it does not parse, although a time for bird.html
        // can be read in it. The empty time expected below shows that nothing is salvaged from it.
        const QByteArray damaged("{\"version\": 1, \"sets\": {\"bird.html\": {\"seconds\": 1");
        {
            QFile file(home.recordFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        Game game(home);
        QCOMPARE(game.timeShownFor(QStringLiteral("bird.html")), QString());
        QVERIFY(game.platform.messages.isEmpty());
        game.winIn(90);
        // The one message is the win itself; the damage is not reported to the player.
        QCOMPARE(game.platform.messages.size(), 1);
        QCOMPARE(game.lastMessage(), kWinPrefix + QStringLiteral("00:01:30"));
        // The old bytes must survive unchanged under the new name, while the win starts a fresh
        // record under the usual one.
        QFile aside(home.recordFile() + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        QCOMPARE(Game(home).timeShownFor(QStringLiteral("bird.html")), QStringLiteral("00:01:30"));
    }

    void anUnwritableFolderLeavesTheGameAsItWas_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a file where the state folder should be") << false;
        QTest::newRow("a read-only state folder") << true;
    }
    void anUnwritableFolderLeavesTheGameAsItWas() {
        QFETCH(bool, readOnly);
        // Permission bits don't stop root, so this row could not fail to write.
        if (readOnly && ::geteuid() == 0) {
            QSKIP("root writes into any folder");
        }
        const Home home;
        const QString state = home.dir.filePath(QStringLiteral("state"));
        if (readOnly) {
            QVERIFY(QDir().mkpath(state + QStringLiteral("/slydra")));
            // Without the write bit the folder can be entered and listed, but no file can be made
            // in it.
            QVERIFY(QFile::setPermissions(state + QStringLiteral("/slydra"),
                                          QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // Opening for writing creates an empty plain file, below which no folder can be made.
            QFile file(state);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Runs even when a check returns early, and before home removes its folder, as it was
        // declared later. In the plain-file row the path does not exist and the call changes
        // nothing.
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(state + QStringLiteral("/slydra"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        Game game(home);
        game.winIn(90);
        QCOMPARE(game.platform.messages.size(), 1);
        QCOMPARE(game.lastMessage(), kWinPrefix + QStringLiteral("00:01:30"));
        // Kept for the run, which goes on as before.
        QCOMPARE(game.timeShownFor(QStringLiteral("bird.html")), QStringLiteral("00:01:30"));
        game.form->Command1->click();
        QCOMPARE(game.platform.messages.size(), 1);
        QVERIFY(!QFileInfo::exists(home.recordFile()));
    }

    // What the drop-down draws: the time at the right of the sets that have one, and room for
    // it beside the longest name.
    void theListDrawsTimesBesideTheNames() {
        const Home home;
        Game game(home);
        // 10800 + 1500 + 45 = 12345 seconds, shown as 03:25:45.
        game.winIn(3 * 3600 + 25 * 60 + 45);
        QComboBox* list = game.form->Combo1;
        QCOMPARE(game.timeShownFor(QStringLiteral("bird.html")), QStringLiteral("03:25:45"));
        QCOMPARE(game.timeShownFor(QStringLiteral("a-rather-long-picture-name.html")), QString());

        game.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(game.form.get()));
        list->showPopup();
        QAbstractItemView* view = list->view();
        // The popup is a window of its own, so it needs its own wait before it can be measured and
        // grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QFontMetrics metrics = view->fontMetrics();
        const int timeWidth = metrics.horizontalAdvance(QStringLiteral("03:25:45"));
        QVERIFY(view->viewport()->width() >=
                metrics.horizontalAdvance(QStringLiteral("bird.html")) + timeWidth);
        QVERIFY(view->viewport()->width() >=
                metrics.horizontalAdvance(QStringLiteral("a-rather-long-picture-name.html")));

        // Ink at the right of an entry, left of its margin, where a time is drawn.
        const QImage shot = view->viewport()->grab().toImage();
        const auto inkAtTheRight = [&](const QString& entry) {
            // As wide as the drop-down shows it.
            const QRect row = view->visualRect(list->model()->index(list->findText(entry), 0))
                                  .intersected(view->viewport()->rect());
            // As wide as the time, ending about one digit short of the row's edge. With a right
            // edge of 299, a time 60 wide and a digit of 8, it covers x from 231 to 290.
            const QRect room(row.right() - timeWidth - metrics.horizontalAdvance(QLatin1Char('0')),
                             row.top() + 1, timeWidth, row.height() - 2);
            // The grab is in device pixels and the rectangles are in logical ones: at a ratio of
            // 2, x = 100 is read at 200.
            const qreal ratio = shot.devicePixelRatio();
            // Taken from the row's own right edge, so a highlighted row is compared with its own
            // background.
            const QColor ground =
                shot.pixelColor(int(row.right() * ratio) - 1, int(row.center().y() * ratio));
            int ink = 0;
            for (int y = room.top(); y <= room.bottom(); ++y) {
                for (int x = room.left(); x <= room.right(); ++x) {
                    ink += shot.pixelColor(int(x * ratio), int(y * ratio)) != ground ? 1 : 0;
                }
            }
            return ink;
        };
        // The threshold asks for more than a few stray pixels, while a set without a time must
        // leave the strip wholly blank.
        QVERIFY(inkAtTheRight(QStringLiteral("bird.html")) > 20);
        QCOMPARE(inkAtTheRight(QStringLiteral("elephant.html")), 0);
        list->hidePopup();
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestWindowBestTimes)
#include "tst_window_best_times.moc"
