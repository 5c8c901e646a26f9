// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_main.h"
#include "app/qt_platform.h"
#include "library_fixture.h"
#include "pictures/tile_picture.h"
#include "support/app_window.h"
#include "support/fixture_library.h"
#include "support/recording_platform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <tuple>

#include <unistd.h>

using namespace slydra;
using app::Frm_Main;
using test::FixtureLibrary;

namespace {

// Reads the colour of a solid fixture tile from one pixel: (35, 35) of a 70 x 70 image, (70, 70)
// of a 140 x 140 one. A picture that is not a TilePicture, or a null one, makes the cast fail and
// yields an invalid QColor, which fixtureTile then matches to no tile.
QColor colorOf(board::PictureRef picture) {
    const auto* tile = dynamic_cast<const pictures::TilePicture*>(picture);
    if (!tile) {
        return QColor();
    }
    // The middle, at whatever resolution the tile was read.
    const QImage& image = tile->image();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The set number and tile number a fixture tile's colour stands for, or {0, 0}.
std::pair<int, int> fixtureTile(board::PictureRef picture, int sets = 4) {
    const QColor c = colorOf(picture);
    // Sets are tried from 1 upward and the first exact match wins, so the answer is only as good
    // as the fixture colours are distinct. There is no tolerance: a tile stored with slightly
    // altered colours would count as unknown. With the default of 4 sets at most 100 colours are
    // compared.
    for (int set = 1; set <= sets; ++set) {
        for (int k = 1; k <= 25; ++k) {
            if (FixtureLibrary::tileColor(set, k) == c) {
                return {set, k};
            }
        }
    }
    // Sets and tiles both count from 1, so a 0 cannot be mistaken for a real one. Tests that look
    // at the set number alone read 0 as "one of the built-in pictures".
    return {0, 0};
}

// Width in pixels that boardPaintsItsCells trims off each side of the blank before it samples
// colours there, so the test follows the view when the mark changes.
constexpr int kMark = app::GridView::kMarkWidth;

// The blank is the one cell with no text.
std::pair<int, int> blankOf(const board::Grid& grid) {
    // Scans row by row and stops at the first empty cell; a second empty cell would go unnoticed.
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            if (grid.TextMatrix(r, c).isEmpty()) {
                return {r, c};
            }
        }
    }
    // No blank at all gives a position off the board, which cannot equal a pair of valid row and
    // column numbers in a comparison.
    return {-1, -1};
}

using Window = test::AppWindow;

}  // namespace

// Drives the real main form through its slots, signals and synthetic input. The class has no
// fields: a test that needs a window makes its own temporary library and form, so the tests can
// run alone or in any order. In a Window, "w->" reaches the form and "w.platform" the recording
// platform that stands in for message boxes, time, beeps and pointer. Qt Test calls a "_data" slot
// first and then runs its namesake once per row; a failed QVERIFY or QCOMPARE returns from the
// function it stands in.
class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    // Builds 26 rows: 13 kinds of damage, each once in the program's library and once in the
    // player's.
    void aBrokenLibraryNeverStopsTheGame_data() {
        using pictures::test::Bad;
        QTest::addColumn<Bad>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("inPlayersLibrary");
        // The third field is a fragment that the prompt must contain, not the whole message.
        // Rewording a loader error therefore means changing it here too. Several kinds share a
        // fragment, such as "is missing" for both an absent file and a dangling link.
        const std::tuple<const char*, Bad, const char*> cases[] = {
            {"missing", Bad::Missing, "is missing"},
            {"directory", Bad::Directory, "is not a regular file"},
            {"FIFO", Bad::Fifo, "is not a regular file"},
            {"dangling symlink", Bad::DanglingLink, "is missing"},
            {"no read permission", Bad::NoReadPermission, "permission denied"},
            {"zero bytes", Bad::Empty, "is empty"},
            {"truncated", Bad::CutShortInData, "cut short"},
            {"corrupted", Bad::CorruptData, "not a readable GIF picture"},
            {"picture data ending early", Bad::EndsEarlyInBlocks, "ends early"},
            {"PNG under a .gif name", Bad::PngUnderGifName, "not a readable GIF"},
            {"enormous declared size", Bad::FrameTooLarge, "larger than"},
            {"4096 x 4096 screen around a 1 x 1 frame", Bad::ScreenBomb,
             "larger than the 1024 x 1024 allowed"},
            {"very large file", Bad::HugeSparseFile, "larger than 16 MiB"},
        };
        // In the player's library the broken sets are copies of good ones in the program's,
        // which are played in their place.
        for (const bool players : {false, true}) {
            for (const auto& [name, kind, reason] : cases) {
                // The values must be streamed in the order of the columns and with their exact
                // types, since Qt Test checks each against its column. That is why the reason is
                // turned into a QString here.
                QTest::addRow("%s: %s", players ? "player's" : "program's", name)
                    << kind << QString::fromLatin1(reason) << players;
            }
        }
    }
    // Checks the two ways a damaged tile is met: start-up leaves it out silently, while a
    // deliberate choice is refused with a message. Rows with the damage in the player's library
    // branch off to passesOverThePlayersBrokenCopies, because there a whole copy can take over.
    void aBrokenLibraryNeverStopsTheGame() {
        using pictures::test::Bad;
        QFETCH(Bad, kind);
        QFETCH(QString, reason);
        QFETCH(bool, inPlayersLibrary);
        if (kind == Bad::NoReadPermission && ::geteuid() == 0) {
            QSKIP("root reads a file whatever its permission bits say");
        }
        // This library is the damaged one: set 1 for the bird and set 2 for "bad set", each
        // spoiled at tile 7 alone. The space in the second name also takes a file name with a
        // blank through the loader and into the message.
        pictures::test::LibraryFixture lib;
        QVERIFY(lib.writePage(QStringLiteral("bird.html")) &&
                lib.writeSet(QStringLiteral("bird_"), 1));
        QVERIFY(lib.writePage(QStringLiteral("bad set.html")) &&
                lib.writeSet(QStringLiteral("bad set_"), 2));
        QVERIFY(pictures::test::stageBadTile(kind, lib, lib.tilePath(QStringLiteral("bird_"), 7)));
        QVERIFY(
            pictures::test::stageBadTile(kind, lib, lib.tilePath(QStringLiteral("bad set_"), 7)));
        // Whole copies under the same two names, both painted as set 3. Colour 3 on a tile
        // therefore proves that it came from this folder and not from the damaged one.
        pictures::test::LibraryFixture good;
        QVERIFY(good.writePage(QStringLiteral("bird.html")) &&
                good.writeSet(QStringLiteral("bird_"), 3));
        QVERIFY(good.writePage(QStringLiteral("bad set.html")) &&
                good.writeSet(QStringLiteral("bad set_"), 3));

        // Start-up passes over the broken bird tile in silence and deals.
        Window w = inPlayersLibrary ? Window(good.folder(), lib.folder()) : Window(lib.folder());
        // Checked for both kinds of row: not even a broken copy in the player's own library may
        // raise a message before the player has chosen anything.
        QVERIFY(w.platform.messages.isEmpty());
        if (inPlayersLibrary) {
            // A failed check inside the helper returns from the helper alone. Returning straight
            // after the call keeps the checks below, which expect a refusal, from running on these
            // rows.
            passesOverThePlayersBrokenCopies(w, reason);
            return;
        }
        // 25 built-in pictures and the 24 bird tiles that could be read. Position 7 is not left
        // empty: a picture of the full 70 pixels stands there.
        QCOMPARE(w->ImageList1.ListImages.Count(), 25 + 24);
        QCOMPARE(w->ImageList1.ListImages(7).Picture->width(), 70);
        QCOMPARE(w->Grid1.cell(w->gameBoard().BlankRow, w->gameBoard().BlankCol).text, QString());
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("bird.html"));

        // Choosing the broken set says which tile and why, and changes nothing.
        w->Grid1View->clicked();
        const board::Grid before = w->Grid1;
        w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("bad set.html")));
        // QComboBox emits activated when a user picks an entry, not when setCurrentIndex is
        // called, so the test has to emit it for the form to react.
        emit w->Combo1->activated(w->Combo1->currentIndex());
        QCOMPARE(w.platform.messages.size(), 1);
        const QString& prompt = w.platform.messages.front().prompt;
        QVERIFY2(prompt.contains(QStringLiteral("\"bad set.html\"")), qPrintable(prompt));
        QVERIFY2(prompt.contains(QStringLiteral("bad set_07.gif")), qPrintable(prompt));
        QVERIFY2(prompt.contains(reason), qPrintable(prompt));
        // Still 49. The good tiles of the refused set were not added either: a chosen set goes in
        // whole or not at all.
        QCOMPARE(w->ImageList1.ListImages.Count(), 49);
        QVERIFY(w->Grid1.sameCells(before));
        QVERIFY(w->gameClock().GameOn);
        // The list had already moved to "bad set.html" when the form was told, so the form has to
        // put the old entry back itself.
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("bird.html"));
        QCOMPARE(w.platform.pointer, MousePointer::Default);

        // "Change Pic" onto a broken bird set is refused the same way.
        w->Command4_Click();
        QCOMPARE(w.platform.messages.size(), 2);
        // Start-up leaves PicSetName empty and so does each refused choice. A name here would mean
        // that a set which was not dealt had been recorded as the current one.
        QVERIFY(w->pictureChoice().PicSetName.isEmpty());
        QVERIFY(w->Grid1.sameCells(before));
    }
    // The player's copies of bird and "bad set" are broken at tile 7, the program's whole.
    static void passesOverThePlayersBrokenCopies(Window& w, const QString& reason) {
        using pictures::test::tileColour;
        // Looks at positions 1 to 25 of the image list, where the newest set stands, and expects
        // the colours of set 3. It cannot tell the bird from "bad set", since both whole copies
        // use that number; the checks on the list text and PicSetName do that.
        const auto dealtFromTheProgram = [&] {
            for (int k = 1; k <= 25; ++k) {
                const auto* tile =
                    dynamic_cast<const pictures::TilePicture*>(w->ImageList1.ListImages(k).Picture);
                if (!tile || tile->image().pixel(0, 0) != tileColour(3, k)) {
                    return false;
                }
            }
            return true;
        };
        // Start-up deals the program's bird, whole.
        QCOMPARE(w->ImageList1.ListImages.Count(), 25 + 25);
        QVERIFY(dealtFromTheProgram());

        // Choosing it says once that the player's copy is broken, and deals the program's.
        w->Grid1View->clicked();
        w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("bad set.html")));
        emit w->Combo1->activated(w->Combo1->currentIndex());
        // One message for the whole set, and the text below must name the set, the file and the
        // reason and say what is played instead.
        QCOMPARE(w.platform.messages.size(), 1);
        const QString& prompt = w.platform.messages.front().prompt;
        QVERIFY2(
            prompt.startsWith(QStringLiteral("Your own copy of the picture set \"bad set.html\"")),
            qPrintable(prompt));
        QVERIFY2(prompt.contains(QStringLiteral("bad set_07.gif")), qPrintable(prompt));
        QVERIFY2(prompt.contains(reason), qPrintable(prompt));
        QVERIFY2(prompt.contains(QStringLiteral("came with the game is played instead")),
                 qPrintable(prompt));
        // The count goes from 50 to 75: the replacement set is added in full in front of the
        // earlier pictures.
        QCOMPARE(w->ImageList1.ListImages.Count(), 75);
        QVERIFY(dealtFromTheProgram());
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("bad set.html"));
        QCOMPARE(w->pictureChoice().PicSetName, QStringLiteral("bad set_"));
        // Unlike a refused choice, this one deals a new board, so the game that the click had
        // started is over.
        QVERIFY(!w->gameClock().GameOn);
        QCOMPARE(w.platform.pointer, MousePointer::Default);

        // "Change Pic" onto the broken bird the same way.
        w->Command4_Click();
        QCOMPARE(w.platform.messages.size(), 2);
        QVERIFY2(w.platform.messages.back().prompt.contains(QStringLiteral("\"bird.html\"")),
                 qPrintable(w.platform.messages.back().prompt));
        QCOMPARE(w->pictureChoice().PicSetName, QStringLiteral("bird_"));
        QVERIFY(dealtFromTheProgram());
    }

    // Rows pair a program library with a player's library and give the merged list. Names present
    // in both appear once and the player's wins: {bird, elephant} with {bird, ant} gives three
    // entries, ant 2, bird 2 and elephant 1, in alphabetical order.
    void bothLibrariesFeedTheWindow_data() {
        using pictures::test::PlayerLibrary;
        QTest::addColumn<QStringList>("programSets");
        QTest::addColumn<PlayerLibrary>("player");
        QTest::addColumn<QStringList>("playerSets");
        // Each entry of the list with the set it deals: 1 the program's, 2 the player's.
        QTest::addColumn<QStringList>("expected");
        // The set start-up deals; 0 for the built-in pictures.
        QTest::addColumn<int>("startupSet");

        const QStringList birdAndElephant{"bird", "elephant"};
        QTest::newRow("program only") << birdAndElephant << PlayerLibrary::Missing << QStringList{}
                                      << QStringList{"bird.html 1", "elephant.html 1"} << 1;
        QTest::newRow("player only")
            << QStringList{} << PlayerLibrary::Usable << QStringList{"bird", "cat"}
            << QStringList{"bird.html 2", "cat.html 2"} << 2;
        QTest::newRow("both, the player's bird played")
            << birdAndElephant << PlayerLibrary::Usable << QStringList{"bird", "ant"}
            << QStringList{"ant.html 2", "bird.html 2", "elephant.html 1"} << 2;
        QTest::newRow("both, no bird of the player's")
            << birdAndElephant << PlayerLibrary::Usable << QStringList{"cat"}
            << QStringList{"bird.html 1", "cat.html 2", "elephant.html 1"} << 1;
        QTest::newRow("player's bird, no library bird")
            << QStringList{"elephant"} << PlayerLibrary::Usable << QStringList{"bird"}
            << QStringList{"bird.html 2", "elephant.html 1"} << 2;
        // Whatever is wrong with the player's folder, the result must equal the "program only"
        // row. The player's sets are named in each of these rows, but the test writes them just
        // for the kinds whose folder can hold them.
        for (const auto& [name, kind] : pictures::test::kBrokenPlayerLibraries) {
            QTest::addRow("player's library %s", name)
                << birdAndElephant << kind << QStringList{"bird", "cat"}
                << QStringList{"bird.html 1", "elephant.html 1"} << 1;
        }
        // With no set on either side the list is empty, and 0 stands for the built-in pictures.
        QTest::newRow("neither") << QStringList{} << PlayerLibrary::EmptyFolder << QStringList{}
                                 << QStringList{} << 0;
    }
    void bothLibrariesFeedTheWindow() {
        using pictures::test::PlayerLibrary;
        QFETCH(QStringList, programSets);
        QFETCH(PlayerLibrary, player);
        QFETCH(QStringList, playerSets);
        QFETCH(QStringList, expected);
        QFETCH(int, startupSet);
        if (player == PlayerLibrary::Unreadable && ::geteuid() == 0) {
            QSKIP("root reads a folder whatever its permission bits say");
        }
        QTemporaryDir dir;
        const QString programFolder = dir.filePath(QStringLiteral("program"));
        const QString playerFolder = dir.filePath(QStringLiteral("data/slydra"));
        for (const QString& name : programSets) {
            // The number given to addSet is the mark of the folder: 1 here and 2 for the player's
            // sets below. A tile's colour thus shows which library a set of the same name was read
            // from.
            FixtureLibrary(programFolder).addSet(name, 1);
        }
        // For the other kinds nothing is written, so that stagePlayerLibrary finds the place free
        // to set up as it needs.
        if (player == PlayerLibrary::Usable || player == PlayerLibrary::Unreadable) {
            for (const QString& name : playerSets) {
                FixtureLibrary(playerFolder).addSet(name, 2);
            }
        }
        // The parent must exist before staging, also in rows that wrote no set there and so have
        // not created it.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
        QVERIFY(pictures::test::stagePlayerLibrary(player, playerFolder));
        // Locals are destroyed in reverse order: first the window, then this guard, and last the
        // temporary folder. The staging is thus undone before QTemporaryDir tries to delete the
        // tree, also when a check fails and returns early.
        const auto restore =
            qScopeGuard([&] { pictures::test::unstagePlayerLibrary(playerFolder); });

        Window w(programFolder, playerFolder);
        // The preview grid holds the pictures in their solved order, so its first cell is tile 1
        // of the current set. The board itself is shuffled and would give some other tile.
        const auto shownSet = [&] { return fixtureTile(w->Grid2.cell(0, 0).picture).first; };
        QCOMPARE(shownSet(), startupSet);
        QCOMPARE(w->Combo1->currentText(), startupSet ? QStringLiteral("bird.html") : QString());
        QStringList listed;
        // Deals every entry in turn through the form's own handler and notes the name with the set
        // number seen, for example "ant.html 2". One comparison then covers names, order and
        // origin.
        for (int i = 0; i < w->Combo1->count(); ++i) {
            w->Combo1->setCurrentIndex(i);
            w->Combo1_Click();
            listed << w->Combo1->itemText(i) + u' ' + QString::number(shownSet());
        }
        QCOMPARE(listed, expected);
        QVERIFY(w.platform.messages.isEmpty());
        // "Change Pic" finds the bird where the list does.
        if (startupSet) {
            // In each row that has a bird, the loop above ended on another set, so the button goes
            // to the bird. Were the bird the last one dealt, it would go on to the elephant
            // instead, as changePicSwitchesBetweenTheTwoSets shows.
            w->Command4_Click();
            QCOMPARE(w->pictureChoice().PicSetName, QStringLiteral("bird_"));
            QCOMPARE(shownSet(), startupSet);
            QVERIFY(w.platform.messages.isEmpty());
        }
    }

    // Checks that the choice is kept by name and not by position: the elephant stands at index 1,
    // and the ant that is added sorts before it and pushes it to index 2.
    void relistingAddsANewSetAndKeepsTheChoice() {
        QTemporaryDir dir;
        const QString playerFolder = dir.filePath(QStringLiteral("player"));
        FixtureLibrary(dir.path()).addSet(QStringLiteral("bird"), 1);
        FixtureLibrary(dir.path()).addSet(QStringLiteral("elephant"), 1);
        // The player's folder does not exist yet when the window opens; the set added below
        // creates it, and relisting has to find it all the same.
        Window w(dir.path(), playerFolder);
        w->Combo1->setCurrentIndex(1);
        w->Combo1_Click();
        const board::Grid before = w->Grid1;

        FixtureLibrary(playerFolder).addSet(QStringLiteral("ant"), 2);
        w->relistPictureSets();
        QCOMPARE(w->Combo1->count(), 3);
        QCOMPARE(w->Combo1->itemText(0), QStringLiteral("ant.html"));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("elephant.html"));
        // Relisting only refreshes the list. It must not load or deal anything, or the game under
        // way would be lost.
        QVERIFY(w->Grid1.sameCells(before));

        // A set that then fails to load gives the choice back to the entry on the board.
        QVERIFY(QFile::remove(playerFolder + QStringLiteral("/images/images/ant_03.gif")));
        w->Combo1->setCurrentIndex(0);
        w->Combo1_Click();
        QCOMPARE(w.platform.messages.size(), 1);
        // The entry to return to is the elephant at its new index 2. An index remembered from
        // before the relisting would now point to the bird.
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("elephant.html"));
    }

    // One row per control, found by its object name. The text column is compared for labels and
    // buttons alone; for the grids and the list it is empty and not looked at.
    void controlsStandWhereTheWindowPlacesThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("shown");
        // The string literals become QStrings through Qt Test's own overload for const char*, so
        // they fit the QString columns.
        QTest::newRow("Label1") << "Label1"
                                << "SLYDRA" << QRect(114, -2, 185, 25) << true;
        QTest::newRow("Label3") << "Label3"
                                << "Velmorant" << QRect(270, 12, 117, 17) << true;
        QTest::newRow("Grid1") << "Grid1"
                               << "" << QRect(28, 26, 340, 340) << true;
        // The preview has exactly the rectangle of the board and starts hidden, so showing it
        // covers the board completely.
        QTest::newRow("Grid2") << "Grid2"
                               << "" << QRect(28, 26, 340, 340) << false;
        QTest::newRow("Command3") << "Command3"
                                  << "Testing" << QRect(2, 202, 25, 25) << false;
        QTest::newRow("Label4") << "Label4"
                                << "Select Picture" << QRect(152, 374, 81, 17) << true;
        QTest::newRow("Command5") << "Command5"
                                  << "Show Pic" << QRect(98, 384, 59, 27) << true;
        QTest::newRow("Command4") << "Command4"
                                  << "Change Pic" << QRect(158, 384, 41, 27) << false;
        QTest::newRow("Command2") << "Command2"
                                  << "Close" << QRect(238, 384, 79, 27) << true;
        QTest::newRow("Command1") << "Command1"
                                  << "New Game" << QRect(318, 384, 79, 27) << true;
        QTest::newRow("Combo1") << "Combo1"
                                << "" << QRect(160, 388, 75, 21) << true;
        QTest::newRow("Label2") << "Label2"
                                << "00:00:00" << QRect(8, 390, 67, 19) << true;
    }
    void controlsStandWhereTheWindowPlacesThem() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        // isVisible is false for every child until the window itself is shown, so the "shown"
        // column means something only after this.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isVisible(), shown);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            // A default or auto-default button can be pressed with Enter while the focus is
            // elsewhere or on it, which would let a stray key start a new game or close the
            // window.
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
    }

    void windowLooksAsDesigned() {
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(w->size(), QSize(398, 413));
        // Equal minimum and maximum sizes are what keep the player from resizing the window; the
        // controls stand at fixed places and would not follow.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0x808080));
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QVERIFY(w->Label1->font().bold());
        // Sizes are set in pixels, not points, so the text keeps its proportion to the fixed
        // layout whatever the screen's dots per inch. pixelSize would return -1 for a font set in
        // points.
        QCOMPARE(w->Label1->font().pixelSize(), 27);
        QCOMPARE(w->Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(w->Label2->font().bold());
        QCOMPARE(w->Label2->font().pixelSize(), 13);
        QCOMPARE(w->Command1->font().pixelSize(), 11);
        QVERIFY(w->Label1->alignment() & Qt::AlignHCenter);
        QVERIFY(w->Label3->alignment() & Qt::AlignRight);
        QVERIFY(w->Label4->alignment() & Qt::AlignRight);
        QVERIFY(!w->Combo1->isEditable());
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 1000);
        const QIcon icon = w->windowIcon();
        QVERIFY(!icon.isNull());
        // value(0) gives an invalid size for an icon with no sizes, so the comparison fails
        // cleanly where indexing an empty list would not.
        QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
        // The preview lies over the board, the list over the label it overlaps.
        const QObjectList& stack = w->children();
        QVERIFY(stack.indexOf(w->Grid2View) > stack.indexOf(w->Grid1View));
        QVERIFY(stack.indexOf(w->Combo1) > stack.indexOf(w->Label4));
    }

    void tabVisitsTheControlsInOrder() {
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        // Without an active window QApplication::focusWidget() is null, and the key presses below
        // would have no receiver.
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QCOMPARE(QApplication::focusWidget(), w->Grid1View);
        // The board is last because the tour starts there: five presses must lead round and back
        // to it. The hidden buttons Command3 and Command4 are not stops on the way.
        const QList<QWidget*> expected{w->Command1, w->Command2, w->Command5, w->Combo1,
                                       w->Grid1View};
        for (QWidget* next : expected) {
            // The key goes to whichever widget has the focus now, as real typing would, so each
            // step depends on the one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void startUpWithoutALibraryDealsTheBuiltInPictures() {
        QTemporaryDir dir;
        Window w(dir.path());
        QCOMPARE(w->Combo1->count(), 0);
        QCOMPARE(w->Combo1->currentIndex(), -1);
        QCOMPARE(w->ImageList1.ListImages.Count(), 25);
        for (int k = 1; k <= 25; ++k) {
            // Tile k stands at row (k - 1) / 5 and column (k - 1) % 5: tile 7 at (1, 1), tile 25
            // at (4, 4). The same mapping is used throughout these tests.
            const board::PictureRef p = w->Grid2.cell((k - 1) / 5, (k - 1) % 5).picture;
            // Compares pointers, not looks: the grid refers to the very picture in the image list.
            // The list must therefore keep a picture for as long as a cell shows it.
            QCOMPARE(p, w->ImageList1.ListImages(k).Picture);
            // The last built-in picture is narrower than the rest, 55 against 70. Other tests use
            // that width to recognise it further down the list.
            QCOMPARE(p->width(), k == 25 ? 55 : 70);
        }
        QCOMPARE(colorOf(w->ImageList1.ListImages(25).Picture), QColor(Qt::white));
        QVERIFY(w.platform.messages.isEmpty());
        QCOMPARE(w->Label2->text(), QStringLiteral("00:00:00"));
        QVERIFY(!w->gameClock().GameOn);
        // At one point the tile numbers are as good as invisible;
        // testingSwitchesTheNumbersOnAndOff sees this rise to 22.
        QCOMPARE(w->Grid1.FontSize(), 1.0);
        QVERIFY(w->pictureChoice().PicSetName.isEmpty());
        // Both grids cover the same square, the preview hidden.
        for (const board::Grid* g : {&w->Grid1, &w->Grid2}) {
            // The grids are measured in units of which 15 make a pixel: 420 / 15 = 28, 390 / 15 =
            // 26 and 5100 / 15 = 340, the rectangle that controlsStandWhereTheWindowPlacesThem
            // expects of the widgets.
            QCOMPARE(QRect(g->Left(), g->Top(), g->Width(), g->Height()),
                     QRect(420, 390, 5100, 5100));
            for (int c = 0; c < 5; ++c) {
                QCOMPARE(g->ColWidth(c), 1000);
                QCOMPARE(g->ColAlignment(c), board::kAlignCenterCenter);
            }
            QCOMPARE(g->RowHeightMin(), 1000);
        }
        QVERIFY(!w->Grid2.Visible());
    }

    // A missingTile of 0 means that all tiles are there; a chosen of -1 means that no entry of the
    // list is selected.
    void startUpLoadsTheBirdTiles_data() {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("missingTile");
        QTest::addColumn<int>("chosen");
        QTest::newRow("bird and elephant") << QStringList{"bird.html", "elephant.html"} << 0 << 0;
        QTest::newRow("bird tile 5 missing") << QStringList{"bird.html"} << 5 << 0;
        // The page is listed but is not the bird's, so nothing is selected. The bird tiles are
        // still on disk and still get dealt: start-up goes by the tiles and does not need their
        // page.
        QTest::newRow("only an x.htm page") << QStringList{"x.htm"} << 0 << -1;
    }
    void startUpLoadsTheBirdTiles() {
        QFETCH(QStringList, pages);
        QFETCH(int, missingTile);
        QFETCH(int, chosen);
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        for (const QString& page : pages) {
            lib.addPage(page);
        }
        // Pages and tiles are written separately so that rows can have one without the other. The
        // elephant tiles are there in every row, to show that start-up does not pick them up.
        lib.addTiles(QStringLiteral("bird_"), 1, missingTile);
        lib.addTiles(QStringLiteral("elephant_"), 2);
        Window w(dir.path());
        QStringList listed;
        for (int i = 0; i < w->Combo1->count(); ++i) {
            listed << w->Combo1->itemText(i);
        }
        QCOMPARE(listed, pages);
        QCOMPARE(w->Combo1->currentIndex(), chosen);
        QVERIFY(w.platform.messages.isEmpty());
        const int loaded = missingTile ? 24 : 25;
        // For the row with tile 5 missing this is 25 + 24 = 49. Tiles 6 to 25 keep their own
        // positions and are not moved down by one, which the loop below checks one by one.
        QCOMPARE(w->ImageList1.ListImages.Count(), 25 + loaded);
        for (int k = 1; k <= 25; ++k) {
            const board::PictureRef p = w->ImageList1.ListImages(k).Picture;
            if (k == missingTile) {
                // The first built-in picture moves up into the gap.
                QCOMPARE(p->width(), 70);
                // The built-in pictures have none of the fixture colours, so {0, 0} is the answer
                // expected for the one in the gap.
                QCOMPARE(fixtureTile(p), std::make_pair(0, 0));
            } else {
                QCOMPARE(fixtureTile(p), std::make_pair(1, k));
            }
            QCOMPARE(w->Grid2.cell((k - 1) / 5, (k - 1) % 5).picture, p);
        }
    }

    void choosingASetLoadsItAndDeals() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        Window w(dir.path());
        // Set by hand so that the later check has something to detect: GameOn is false after
        // start-up, and without this it would pass even if the deal never reset it.
        w->gameClock().GameOn = true;
        // Start-up may have recorded pointer changes of its own. With the history emptied, its
        // first entry belongs to this choice and must be the hourglass.
        w.platform.pointerHistory.clear();
        const int draws = w.platform.draws;

        w->Combo1->setCurrentIndex(1);
        emit w->Combo1->activated(1);

        QCOMPARE(w->pictureChoice().PicSetName, QStringLiteral("elephant_"));
        QCOMPARE(w->ImageList1.ListImages.Count(), 75);
        for (int k = 1; k <= 25; ++k) {
            QCOMPARE(fixtureTile(w->Grid2.cell((k - 1) / 5, (k - 1) % 5).picture),
                     std::make_pair(2, k));
        }
        // A higher count than before the choice shows that a new deal took place and not just a
        // change of pictures.
        QVERIFY(w.platform.draws > draws);
        QVERIFY(!w->gameClock().GameOn);
        QCOMPARE(w.platform.pointer, MousePointer::Default);
        QCOMPARE(w.platform.pointerHistory.first(), MousePointer::Hourglass);
        QVERIFY(w.platform.messages.isEmpty());

        // Choosing the same entry again loads and deals anew.
        emit w->Combo1->activated(1);
        // 25 built-in, 25 at start-up and 25 for each of the two choices make 100. The set is read
        // again even though it is already in the list.
        QCOMPARE(w->ImageList1.ListImages.Count(), 100);
    }

    // The image list grows with each choice and keeps its entries, so memory stays flat only if
    // pictures no longer needed give up their pixels while their entries remain. This test holds
    // that over 100 choices.
    void pixelsHeldStayFlatOverManyChoices() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        Window w(dir.path());
        // Adds up the pixel bytes still held over the whole list, old entries included. A picture
        // of another kind counts as 0.
        const auto heldBytes = [&] {
            qsizetype bytes = 0;
            for (int k = 1; k <= w->ImageList1.ListImages.Count(); ++k) {
                const auto* tile =
                    dynamic_cast<const pictures::TilePicture*>(w->ImageList1.ListImages(k).Picture);
                bytes += tile ? tile->heldBytes() : 0;
            }
            return bytes;
        };
        const auto choose = [&](int entry) {
            w->Combo1->setCurrentIndex(entry);
            w->Combo1_Click();
        };
        // Two choices first, so that the measure is taken in the steady state, with one set on the
        // board and another one from the fixtures just replaced, and no longer with the built-in
        // pictures of start-up.
        choose(1);
        choose(0);
        const qsizetype settled = heldBytes();
        // Two sets in pixels at most: the one on the board and, until it is dealt, the one
        // before it.
        QVERIFY2(settled <= 2 * 25 * 70 * 70 * 4, qPrintable(QString::number(settled)));
        constexpr int kChoices = 100;
        for (int i = 0; i < kChoices; ++i) {
            const board::PictureRef first = w->ImageList1.ListImages(1).Picture;
            choose(i % 2);
            // The list still only grows, and what was in front keeps its place behind.
            QCOMPARE(w->ImageList1.ListImages(26).Picture, first);
        }
        // 25 built-in, 25 from start-up and 25 for each of the 102 choices: 25 + 25 + 2550 = 2600.
        QCOMPARE(w->ImageList1.ListImages.Count(), 25 + 25 + 25 * (kChoices + 2));
        QCOMPARE(heldBytes(), settled);
        // The last round has i = 99, and 99 % 2 = 1 chooses the elephant, which is set 2.
        QCOMPARE(fixtureTile(w->Grid2.cell(0, 0).picture), std::make_pair(2, 1));
        for (int k = 1; k <= 25; ++k) {
            const board::Cell& cell = w->Grid1.cell((k - 1) / 5, (k - 1) % 5);
            // The flat total must not be reached by dropping pixels still in use: every picture on
            // the board has to hold its own.
            QVERIFY(dynamic_cast<const pictures::TilePicture*>(cell.picture)->heldBytes() > 0);
        }
        QVERIFY(w.platform.messages.isEmpty());
    }

    // The views keep scaled copies only of pictures their cells show, however many sets the
    // player goes through.
    void theViewsKeepOnlyWhatTheirCellsShow() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        for (int choice = 0; choice < 6; ++choice) {
            w->Combo1->setCurrentIndex(choice % 2);
            emit w->Combo1->activated(choice % 2);
            // Grabbing a view makes it paint and so fill its store of scaled copies. The preview
            // is opened for its grab and closed again, so both views have painted the new set
            // before they are counted.
            w->Command5_MouseDown();
            w->Grid2View->grab();
            w->Command5_MouseUp();
            w->Grid1View->grab();
            QCOMPARE(fixtureTile(w->Grid2.cell(0, 0).picture).first, 1 + choice % 2);
            // A grid has 25 cells, so more than 25 copies would mean that some belong to a set no
            // longer shown.
            QVERIFY2(w->Grid1View->scaledPictureCount() <= 25,
                     qPrintable(QString::number(w->Grid1View->scaledPictureCount())));
            QVERIFY2(w->Grid2View->scaledPictureCount() <= 25,
                     qPrintable(QString::number(w->Grid2View->scaledPictureCount())));
        }
    }

    // Runs at the ratio of the screen the suite was started on: ctest runs it once more at
    // twice the density.
    // Centred where the window fits on the screen; where it does not (the offscreen screen of
    // 800 x 600 pixels at twice the density is 400 x 300), it starts at the screen's top left,
    // so that its top is never out of reach.
    void windowOpensOnTheScreen() {
        QTemporaryDir dir;
        Window w(dir.path());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // With an available area of 800 x 600 at the origin the centre is (399, 299), and the
        // window of 398 x 413 starts at (200, 93). With 400 x 300 the centre is (199, 149), which
        // gives (0, -57); the maximum in the checks below turns that into the top edge, 0.
        const QPoint centred = area.center() - QPoint(w->width() / 2, w->height() / 2);
        QCOMPARE(w->pos().x(), std::max(centred.x(), area.left()));
        QCOMPARE(w->pos().y(), std::max(centred.y(), area.top()));
        QVERIFY(w->pos().y() >= area.top());
        if (w->height() <= area.height()) {
            QCOMPARE(w->pos(), centred);
        }
    }

    // Writes the plain tiles in the colours of set 1 and the high-resolution ones in those of set
    // 2, so the colour tells which file was read. The outcome depends on the ratio the test
    // program was started with.
    void picturesFollowTheScreensDensity() {
        const bool sharp = qApp->devicePixelRatio() > 1.0;
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        // High-resolution tiles for all but tile 3.
        for (int k = 1; k <= 25; ++k) {
            if (k == 3) {
                continue;
            }
            QString path = lib.tileFile(QStringLiteral("bird_"), k);
            QVERIFY(FixtureLibrary::writeSolidTile(path.insert(path.size() - 4, u"@2x"), 140,
                                                   FixtureLibrary::tileColor(2, k)));
        }
        // Only the plain file goes; the high-resolution one of tile 9 stays. The tile counts as
        // missing even so, which shows that the plain file decides whether a tile exists.
        QVERIFY(QFile::remove(lib.tileFile(QStringLiteral("bird_"), 9)));
        Window w(dir.path());
        const auto* list = &w->ImageList1.ListImages;
        QCOMPARE(list->Count(), 49);
        for (int k = 1; k <= 25; ++k) {
            const auto* tile = dynamic_cast<const pictures::TilePicture*>((*list)(k).Picture);
            QVERIFY(tile);
            // Tile 9 is missing, at every density: the first built-in picture stands there.
            const int set = k == 9 ? 0 : sharp && k != 3 ? 2 : 1;
            QCOMPARE(fixtureTile(tile, 2).first, set);
            // Tile 3 has no high-resolution file and keeps a ratio of 1 on a sharp screen. The
            // picture in position 9 is a built-in one and follows the screen.
            QCOMPARE(tile->image().devicePixelRatio(), sharp && k != 3 ? 2.0 : 1.0);
            // The size a picture reports is in layout units: 140 pixels at a ratio of 2 are still
            // 70. Grids and cells can therefore ignore the density.
            QCOMPARE(QSize(tile->width(), tile->height()), QSize(70, 70));
        }
        // The built-in pictures 2 to 25 behind them, at the same density.
        for (int k = 26; k <= 49; ++k) {
            const auto* tile = dynamic_cast<const pictures::TilePicture*>((*list)(k).Picture);
            QCOMPARE(tile->image().devicePixelRatio(), sharp ? 2.0 : 1.0);
            QCOMPARE(tile->width(), k == 49 ? 55 : 70);
        }
    }

    void aBrokenSetChangesNothing() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        // The last argument leaves tile 7 out, so the set is listed but cannot be loaded whole.
        lib.addSet(QStringLiteral("broken"), 3, 7);
        Window w(dir.path());
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("bird.html"));
        // The platform's time is set by hand, in seconds. The clock starts at 50 and ticks at 65,
        // so the label shows 15 seconds without any waiting.
        w.platform.now = 50;
        w->Grid1View->clicked();  // the player's first click: the clock runs
        w.platform.now = 65;
        w->gameClock().Timer1_Timer();
        const board::Grid before = w->Grid1;
        // Kept because the label alone would not reveal a clock that was restarted and had not
        // ticked since.
        const std::int64_t started = w->gameClock().StartSecs;

        w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("broken.html")));
        emit w->Combo1->activated(w->Combo1->currentIndex());

        QCOMPARE(w.platform.messages.size(), 1);
        const test::RecordedMessage& m = w.platform.messages.front();
        QCOMPARE(m.icon, MessageIcon::Warning);
        QCOMPARE(m.title, QStringLiteral("Slydra"));
        QVERIFY2(m.prompt.contains(QStringLiteral("broken.html")), qPrintable(m.prompt));
        QVERIFY2(m.prompt.contains(QStringLiteral("broken_07.gif")), qPrintable(m.prompt));
        QVERIFY2(m.prompt.contains(QStringLiteral("missing")), qPrintable(m.prompt));
        QCOMPARE(w.platform.pointer, MousePointer::Default);
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("bird.html"));
        QCOMPARE(w->ImageList1.ListImages.Count(), 50);
        QVERIFY(w->pictureChoice().PicSetName.isEmpty());
        QVERIFY(w->Grid1.sameCells(before));
        QVERIFY(w->gameClock().GameOn);
        QCOMPARE(w->gameClock().StartSecs, started);
        QCOMPARE(w->Label2->text(), QStringLiteral("00:00:15"));
    }

    // Start-up leaves the set name empty, so the first press goes to the bird; after that bird and
    // elephant alternate.
    void changePicSwitchesBetweenTheTwoSets() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        lib.addSet(QStringLiteral("third"), 3);
        Window w(dir.path());
        const auto shownSet = [&] { return fixtureTile(w->Grid2.cell(0, 0).picture).first; };
        const QList<std::pair<QString, int>> steps{{"bird_", 1}, {"elephant_", 2}, {"bird_", 1}};
        for (const auto& [prefix, set] : steps) {
            w->Command4_Click();
            QCOMPARE(w->pictureChoice().PicSetName, prefix);
            QCOMPARE(shownSet(), set);
        }
        // From a third set it goes back to the bird; the list is left as it is.
        w->Combo1->setCurrentIndex(2);
        emit w->Combo1->activated(2);
        QCOMPARE(shownSet(), 3);
        w->Command4_Click();
        QCOMPARE(w->pictureChoice().PicSetName, QStringLiteral("bird_"));
        QCOMPARE(shownSet(), 1);
        // The list still names the third set while the bird is on the board: the button changes
        // the pictures and does not touch the list.
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("third.html"));
        QVERIFY(w.platform.messages.isEmpty());
    }

    void showPicFollowsAnyMouseButtonButNotTheKeyboard_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    // The preview must last exactly as long as a mouse button is held. QPushButton by itself
    // reacts to the left button, so the right and middle rows show that the form handles the mouse
    // events on its own.
    void showPicFollowsAnyMouseButtonButNotTheKeyboard() {
        QFETCH(Qt::MouseButton, button);
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QTest::mousePress(w->Command5, button, {}, QPoint(10, 10));
        QVERIFY(w->Grid2View->isVisible());
        QVERIFY(w->Grid2.Visible());
        QTest::mouseRelease(w->Command5, button, {}, QPoint(10, 10));
        QVERIFY(!w->Grid2View->isVisible());

        w->Command5->setFocus();
        // QPushButton treats Space as a press, so a preview tied to its pressed signal would open
        // here. Both halves of each key are checked, in case the release alone opened it.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Enter, Qt::Key_Return}) {
            QTest::keyPress(w->Command5, key);
            QVERIFY(!w->Grid2View->isVisible());
            QTest::keyRelease(w->Command5, key);
            QVERIFY(!w->Grid2View->isVisible());
        }
    }

    // The time of the last game stays readable after a new deal: 75 - 10 = 65 seconds, shown as
    // 00:01:05. The later tick at 500 must leave it alone, because the clock does not run until
    // the first click.
    void newGameKeepsTheLastTime() {
        QTemporaryDir dir;
        Window w(dir.path());
        w.platform.now = 10;
        w->Grid1View->clicked();
        w.platform.now = 75;
        w->gameClock().Timer1_Timer();
        QCOMPARE(w->Label2->text(), QStringLiteral("00:01:05"));
        w->Command1->click();
        QVERIFY(!w->gameClock().GameOn);
        w.platform.now = 500;
        w->gameClock().Timer1_Timer();
        QCOMPARE(w->Label2->text(), QStringLiteral("00:01:05"));
        // Turns row and column into one index from 0 to 24, so a single comparison shows that the
        // grid's current cell is the blank after a deal.
        QCOMPARE(w->gameBoard().BlankRow * 5 + w->gameBoard().BlankCol,
                 w->Grid1.Row() * 5 + w->Grid1.Col());
    }

    void testingSwitchesTheNumbersOnAndOff() {
        QTemporaryDir dir;
        Window w(dir.path());
        const QList<std::pair<bool, double>> steps{{true, 22.0}, {false, 1.0}};
        for (const auto& [mode, points] : steps) {
            const int draws = w.platform.draws;
            w->Command3_Click();
            QCOMPARE(w->gameBoard().TestMode, mode);
            QCOMPARE(w->Grid1.FontSize(), points);
            // Each switch of the mode also deals a new board, so it is not something to do in the
            // middle of a game.
            QVERIFY(w.platform.draws > draws);
        }
    }

    void closeEndsTheWindow() {
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        w->Command2->click();
        QVERIFY(!w->isVisible());
    }

    // A view reads its grid and draws pictures of the image list to its last moment: both must
    // still stand when it goes. The picture's end is seen through a weak pointer; a grid's end
    // frees its cells' texts, which the address sanitizer build catches being read.
    void theViewsGoBeforeTheModelsTheyShow() {
        QTemporaryDir dir;
        // The form is created by hand and not through Window, because the test needs to choose the
        // moment of deletion. The platform is declared first and outlives the form that refers to
        // it.
        test::RecordingPlatform platform;
        auto* form = new Frm_Main(platform, dir.path(), QString());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QImage pixels(70, 70, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        auto picture = std::make_shared<const pictures::TilePicture>(pixels);
        const std::weak_ptr<const pictures::TilePicture> listed = picture;
        // The pointer is moved into the list, so the test keeps no share in the picture and the
        // weak pointer shows whether the form still holds it.
        form->ImageList1.ListImages.Add(1, std::move(picture));
        // setCellPicture works on the current cell, so row and column have to be set first.
        form->Grid1.setRow(0);
        form->Grid1.setCol(0);
        form->Grid1.setCellPicture(form->ImageList1.ListImages(1).Picture);
        // Texts of the grids' own: the tile numbers are shared with a table that never goes.
        for (board::Grid* grid : {&form->Grid1, &form->Grid2}) {
            grid->setTextMatrix(0, 0, QStringLiteral("own ") + grid->TextMatrix(0, 0));
        }
        // Lets the pending paints run, so the views have really drawn the new picture and texts
        // before they are deleted.
        QCoreApplication::processEvents();

        struct Seen {
            bool pictureStood = false;
            QList<std::u16string> texts;
        };
        const auto textsOf = [](const board::Grid& grid) {
            // Copied here rather than inside Qt, whose reads the sanitizer does not watch, and
            // deep, so that nothing of the grid's own is kept alive.
            QList<std::u16string> texts;
            for (int k = 0; k < 25; ++k) {
                const QString& text = grid.TextMatrix(k / 5, k % 5);
                texts.append(std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                                            std::size_t(text.size())));
            }
            return texts;
        };
        QHash<QString, Seen> seen;
        const std::pair<app::GridView*, const board::Grid*> views[] = {
            {form->Grid1View, &form->Grid1}, {form->Grid2View, &form->Grid2}};
        QHash<QString, QList<std::u16string>> before;
        for (const auto& shown : views) {
            before.insert(shown.first->objectName(), textsOf(*shown.second));
            // destroyed is emitted from the QObject destructor, after the view's own destructor
            // has run, so the check covers the view's whole life. Name and grid are captured by
            // value because the loop variable is gone by then; seen and listed are locals that
            // outlive the form.
            QObject::connect(shown.first, &QObject::destroyed,
                             [&, name = shown.first->objectName(), grid = shown.second] {
                                 seen.insert(name, Seen{!listed.expired(), textsOf(*grid)});
                             });
        }
        delete form;
        // Both views must have reported; with fewer entries the loop below would pass without
        // having checked anything.
        QCOMPARE(seen.size(), 2);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            QVERIFY2(it->pictureStood, qPrintable(it.key()));
            QCOMPARE(it->texts, before.value(it.key()));
        }
        // Once the form is gone the picture is gone too. This shows that nothing else was keeping
        // it alive, which would have made the check on pictureStood meaningless.
        QVERIFY(listed.expired());
    }

    void boardPaintsItsCells() {
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // Hidden numbers leave no trace: every cell is its flat tile colour to the grid line.
        const auto darkPixels = [](const QImage& shot, const QRect& inner) {
            int n = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y) {
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    n += qGray(shot.pixel(x, y)) < 40 ? 1 : 0;
                }
            }
            return n;
        };
        const QImage shot = w->Grid1View->grab().toImage();
        QCOMPARE(shot.size(), QSize(340, 340));
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const QRect cell = w->Grid1View->cellRect(r, c);
                QCOMPARE(cell.size(), QSize(67, 67));
                // The last column and row of a cell's rectangle are its grid line, so 66 x 66 of
                // the 67 x 67 pixels are left for the picture.
                const QRect inner = cell.adjusted(0, 0, -1, -1);
                const QColor expected = colorOf(w->Grid1.cell(r, c).picture);
                const auto where = QStringLiteral("cell %1,%2").arg(r).arg(c);
                // The blank's mark covers its edge; inside it the picture goes on.
                const bool blank = w->Grid1.TextMatrix(r, c).isEmpty();
                const QRect picture = blank ? inner.adjusted(kMark, kMark, -kMark, -kMark) : inner;
                // Two corners and two neighbouring points in the middle, where a number would be
                // drawn. A digit of even one point would darken them.
                for (const QPoint& p : {picture.topLeft(), picture.center(), picture.bottomRight(),
                                        picture.center() + QPoint(1, 0)}) {
                    const QColor got = shot.pixelColor(p);
                    // Allows each colour channel to be off by at most 2, which leaves room for
                    // rounding when the tile is scaled from 70 pixels to the cell.
                    QVERIFY2(qAbs(got.red() - expected.red()) < 3 &&
                                 qAbs(got.green() - expected.green()) < 3 &&
                                 qAbs(got.blue() - expected.blue()) < 3,
                             qPrintable(where));
                }
                QCOMPARE(shot.pixelColor(cell.right(), cell.center().y()), QColor(0xC0C0C0));
                QCOMPARE(shot.pixelColor(cell.center().x(), cell.bottom()), QColor(0xC0C0C0));
            }
        }
        // Outside the cells the grid shows grey.
        QCOMPARE(shot.pixelColor(338, 338), QColor(0x808080));

        // In test mode the numbers of the cells the deal moved show in black.
        w->Command3_Click();
        const QImage testShot = w->Grid1View->grab().toImage();
        int cellsWithNumbers = 0;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const board::Cell& cell = w->Grid1.cell(r, c);
                const int dark =
                    darkPixels(testShot, w->Grid1View->cellRect(r, c).adjusted(0, 0, -1, -1));
                // The switch to test mode dealt again, so the cells are read now and not reused
                // from above. Cells without black text, the blank among them, are passed over.
                if (!cell.text.isEmpty() && cell.foreColor == board::kBlack) {
                    QVERIFY(dark > 20);
                    ++cellsWithNumbers;
                }
            }
        }
        // Keeps the loop from passing with nothing to check: more than 10 of the 25 cells must
        // have shown a number.
        QVERIFY(cellsWithNumbers > 10);
    }

    // A double click is one click: press, release, the second press that comes as a double
    // click, and its release give one Grid1_Click. The second half changes nothing, neither the
    // board nor the beeps, whether the first half slid a tile (and the cell clicked is now the
    // blank) or was refused.
    void aDoubleClickOnTheBoardIsOneClick_data() {
        QTest::addColumn<bool>("nextToTheBlank");
        QTest::newRow("next to the blank") << true;
        QTest::newRow("away from the blank") << false;
    }
    void aDoubleClickOnTheBoardIsOneClick() {
        QFETCH(bool, nextToTheBlank);
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        board::Board& game = w->gameBoard();
        const int blankRow = game.BlankRow;
        const int blankCol = game.BlankCol;
        // Picks a cell in the blank's column that is surely on the board. Next to it: the row
        // above, or row 1 if the blank is in row 0. Away from it: two rows up, or two down from
        // rows 0 and 1, so a blank in row 1 gives row 3.
        const int row = nextToTheBlank ? (blankRow > 0 ? blankRow - 1 : blankRow + 1)
                                       : (blankRow > 1 ? blankRow - 2 : blankRow + 2);
        const QPoint at = w->Grid1View->cellRect(row, blankCol).center();

        QTest::mousePress(w->Grid1View, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w->Grid1View, Qt::LeftButton, {}, at);
        // Holds in both rows: the first click starts the clock even when it is refused.
        QVERIFY(w->gameClock().GameOn);
        QCOMPARE(blankOf(w->Grid1), nextToTheBlank ? std::make_pair(row, blankCol)
                                                   : std::make_pair(blankRow, blankCol));
        const board::Grid afterOneClick = w->Grid1;
        const int beeps = w.platform.beeps;

        // Sent as a single event in place of the second press, which is how Qt delivers the second
        // half of a double click. The release after it completes the sequence.
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at),
                           QPointF(w->Grid1View->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(w->Grid1View, &second);
        QTest::mouseRelease(w->Grid1View, Qt::LeftButton, {}, at);

        QCOMPARE(w.platform.beeps, beeps);
        QVERIFY(w->Grid1.sameCells(afterOneClick));
    }

    // Arrow keys typed to the window reach the board, which has the focus from the start and
    // keeps it when a button is clicked; each slides the tile on the far side of the blank, the
    // keypad's arrows too, and with a modifier held a key slides nothing.
    void arrowKeysSlideTheTileBeyondTheBlank_data() {
        // dRow and dCol lead from the blank to the tile that should slide: Left moves the tile on
        // the right, so it is (0, 1). (0, 0) means that the key must do nothing at all.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("dRow");
        QTest::addColumn<int>("dCol");
        QTest::addColumn<QString>("before");
        const Qt::KeyboardModifiers none;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 0 << 1 << "";
        QTest::newRow("Right") << int(Qt::Key_Right) << none << 0 << -1 << "";
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 1 << 0 << "";
        QTest::newRow("Down") << int(Qt::Key_Down) << none << -1 << 0 << "";
        QTest::newRow("keypad Up")
            << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << 0 << "";
        QTest::newRow("Ctrl+Left")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << 0 << "";
        QTest::newRow("Left after New Game clicked")
            << int(Qt::Key_Left) << none << 0 << 1 << "new game";
        QTest::newRow("Down after Show Pic clicked")
            << int(Qt::Key_Down) << none << -1 << 0 << "show pic";
    }
    void arrowKeysSlideTheTileBeyondTheBlank() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, dRow);
        QFETCH(int, dCol);
        QFETCH(QString, before);
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QCOMPARE(QApplication::focusWidget(), w->Grid1View);
        if (before == QLatin1String("new game")) {
            QTest::mouseClick(w->Command1, Qt::LeftButton);
        } else if (before == QLatin1String("show pic")) {
            QTest::mouseClick(w->Command5, Qt::LeftButton);
        }
        // Read after the button click, since New Game deals again and moves the blank.
        const auto [blankRow, blankCol] = blankOf(w->Grid1);
        const int row = blankRow + dRow;
        const int col = blankCol + dCol;
        // The deal is random, so the tile looked for may lie off the board: with the blank in
        // column 4, Left would need column 5. The expected outcome is worked out here, and the
        // test is valid wherever the blank lands.
        const bool slides = (dRow != 0 || dCol != 0) && row >= 0 && row < 5 && col >= 0 && col < 5;
        const QString tile = slides ? w->Grid1.TextMatrix(row, col) : QString();
        const board::Grid dealt = w->Grid1;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

        if (slides) {
            QCOMPARE(blankOf(w->Grid1), std::make_pair(row, col));
            QCOMPARE(w->Grid1.TextMatrix(blankRow, blankCol), tile);
            QVERIFY(w->gameClock().GameOn);
        } else if (dRow == 0 && dCol == 0) {
            QVERIFY(w->Grid1.sameCells(dealt));
            QCOMPARE(w.platform.beeps, 0);
            QVERIFY(!w->gameClock().GameOn);
        } else {
            QCOMPARE(blankOf(w->Grid1), std::make_pair(blankRow, blankCol));
            QCOMPARE(w.platform.beeps, 1);
        }
        QCOMPARE(QApplication::focusWidget(), w->Grid1View);
    }

    // While "Show Pic" is held the keys slide nothing, and let go the board takes them again.
    void arrowKeysSlideNothingUnderThePreview() {
        QTemporaryDir dir;
        Window w(dir.path());
        w->show();
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        const board::Grid dealt = w->Grid1;
        QTest::mousePress(w->Command5, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(w->Grid2View->isVisible());
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        // The keys are swallowed in silence: no tile moves, nothing beeps and the clock does not
        // start.
        QVERIFY(w->Grid1.sameCells(dealt));
        QCOMPARE(w.platform.beeps, 0);
        QVERIFY(!w->gameClock().GameOn);
        QTest::mouseRelease(w->Command5, Qt::LeftButton, {}, QPoint(10, 10));
        const auto blank = blankOf(w->Grid1);
        // Chooses an arrow that must work from any deal: Left needs a tile to the right of the
        // blank, and in column 4, where there is none, Right takes the one to the left.
        QTest::keyClick(QApplication::focusWidget(),
                        blank.second < 4 ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(blankOf(w->Grid1) != blank);
    }

    // A notch of the wheel over the closed list chooses nothing unless the list has the focus:
    // a stray one would otherwise throw the game away for another set.
    void theWheelChoosesASetOnlyWhenTheListHasTheFocus_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("list without the focus") << false;
        QTest::newRow("list with the focus") << true;
    }
    void theWheelChoosesASetOnlyWhenTheListHasTheFocus() {
        QFETCH(bool, focused);
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        lib.addSet(QStringLiteral("elephant"), 2);
        Window w(dir.path());
        w->show();
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        if (focused) {
            w->Combo1->setFocus();
        }
        w->Grid1View->clicked();  // a game under way
        const board::Grid before = w->Grid1;

        const QPoint at = w->Combo1->rect().center();
        // An angle delta of -120 is one ordinary notch towards the user, which moves a combo box
        // to the next entry, here from the bird to the elephant.
        QWheelEvent notch(QPointF(at), QPointF(w->Combo1->mapToGlobal(at)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Combo1, &notch);

        // The notch must not give the list the focus either, or a second one would already change
        // the set.
        QCOMPARE(w->Combo1->hasFocus(), focused);
        if (focused) {
            QCOMPARE(w->Combo1->currentText(), QStringLiteral("elephant.html"));
            QCOMPARE(fixtureTile(w->Grid2.cell(0, 0).picture), std::make_pair(2, 1));
            QVERIFY(!w->gameClock().GameOn);
        } else {
            QCOMPARE(w->Combo1->currentText(), QStringLiteral("bird.html"));
            QVERIFY(w->Grid1.sameCells(before));
            QVERIFY(w->gameClock().GameOn);
        }
    }

    // The closed list keeps its place and width; the list that drops down shows whole names.
    // Qt's own style already widens a drop-down that lies over the list; the classic one, like
    // many desktops' styles, drops it below at the list's own width.
    void theDropDownIsAsWideAsTheLongestName() {
        // The style belongs to the whole application, so it is put back by name when the test
        // ends, also after a failed check; later tests would otherwise measure with the wrong one.
        const QString style = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Windows"));
        const auto restore = qScopeGuard([&] { QApplication::setStyle(style); });
        QTemporaryDir dir;
        FixtureLibrary lib(dir.path());
        lib.addSet(QStringLiteral("bird"), 1);
        // A page without tiles is enough here: it appears in the list, and the test never chooses
        // it.
        lib.addPage(QStringLiteral("a-rather-long-picture-name.html"));
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        const int longest = w->Combo1->view()->fontMetrics().horizontalAdvance(
            QStringLiteral("a-rather-long-picture-name.html"));
        // A precondition: if the name fitted the closed list of 75 pixels, the check on the
        // drop-down would pass without any widening.
        QVERIFY(longest > w->Combo1->width());
        w->Combo1->showPopup();
        QWidget* popup = w->Combo1->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Measures the viewport and not the popup, because frame and scroll bar take their share
        // of the width and the name has to fit in what is left.
        QVERIFY2(w->Combo1->view()->viewport()->width() >= longest,
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(w->Combo1->view()->viewport()->width())
                                .arg(longest)));
        w->Combo1->hidePopup();
        QCOMPARE(w->Combo1->geometry(), QRect(160, 388, 75, 21));

        // A set added while the game runs widens it too.
        lib.addPage(QStringLiteral("an-even-longer-name-for-a-picture-set.html"));
        // The width is not fixed at start-up: it has to be worked out again when the list is
        // refilled.
        w->relistPictureSets();
        const int longer = w->Combo1->view()->fontMetrics().horizontalAdvance(
            QStringLiteral("an-even-longer-name-for-a-picture-set.html"));
        w->Combo1->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(w->Combo1->view()->viewport()->width() >= longer);
        w->Combo1->hidePopup();
    }

    void messagesShowTheCarriageReturnAsALineBreak() {
        // A lone carriage return becomes a line feed and the space before it stays. The pair in
        // the next check becomes one line feed, not two, so no empty line appears.
        QCOMPARE(app::QtPlatform::displayText(QStringLiteral("a \rb")), QStringLiteral("a \nb"));
        QCOMPARE(app::QtPlatform::displayText(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
    }
};

// Supplies main() with an application object and runs the slots above. The class is declared in a
// source file, so the generated meta-object code has to be included after it.
QTEST_MAIN(TestFrmMain)
#include "tst_frm_main.moc"
