// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/board_fixture.h"

#include <QTest>

using namespace slydra;
using test::BoardFixture;
using test::pictureNumber;

namespace {

// The blank in the middle of the board, so that a tile can slide into it from every side.
constexpr BoardFixture::Layout kBlankInMiddle{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 0,
                                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Solved but for the last slide: tile 24 sits in the corner and the blank beside it.
constexpr BoardFixture::Layout kOneSlideFromSolved{
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0, 24};

const QString kWinPrefix = QStringLiteral("Y o u    w o n    t h e    G a m e \rTime Taken ");

}  // namespace

Q_DECLARE_METATYPE(slydra::board::SlideDirection)

class TestMoves : public QObject {
    Q_OBJECT

private slots:
    void clickBeepsAndSlides_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("slides");
        QTest::newRow("tile slides right") << 2 << 1 << 0 << true;
        QTest::newRow("tile slides down") << 1 << 2 << 1 << true;
        QTest::newRow("tile slides left") << 2 << 3 << 2 << true;
        QTest::newRow("tile slides up") << 3 << 2 << 3 << true;
        QTest::newRow("tile away from the blank") << 0 << 0 << 5 << false;
        QTest::newRow("diagonal neighbour") << 1 << 1 << 5 << false;
        QTest::newRow("the blank itself") << 2 << 2 << 6 << false;
    }
    void clickBeepsAndSlides() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, beeps);
        QFETCH(bool, slides);
        for (bool testMode : {false, true}) {
            BoardFixture f;
            f.lay(kBlankInMiddle);
            f.Grid1.setRow(0);
            f.Grid1.setCol(4);
            f.Grid1.setCellForeColor(0x00AA00);
            // Give the clicked tile a colour of its own, to see it carried along.
            f.Grid1.setRow(row);
            f.Grid1.setCol(col);
            f.Grid1.setCellBackColor(0x3366CC);
            f.board.TestMode = testMode;
            const board::Grid before = f.Grid1;
            const QString tile = f.Grid1.Text();

            f.click(row, col);

            QCOMPARE(f.platform.beeps, beeps);
            QCOMPARE(f.Grid1.Row(), row);
            QCOMPARE(f.Grid1.Col(), col);
            QVERIFY(f.platform.messages.isEmpty());
            if (!slides) {
                QVERIFY(f.Grid1.sameCells(before));
                continue;
            }
            const board::Cell& moved = f.Grid1.cell(2, 2);
            QCOMPARE(moved.text, tile);
            QCOMPARE(pictureNumber(moved.picture), tile.toInt());
            QCOMPARE(moved.backColor, board::Color(0x3366CC));
            QCOMPARE(moved.foreColor, testMode ? board::kBlack : board::Color(0x3366CC));
            const board::Cell& blank = f.Grid1.cell(row, col);
            QCOMPARE(blank.text, QString());
            QCOMPARE(pictureNumber(blank.picture), 25);
            QCOMPARE(blank.backColor, board::kWhite);
            QCOMPARE(blank.foreColor, testMode ? board::kBlack : board::kWhite);
            // Cells that take no part keep their text colour.
            QCOMPARE(f.Grid1.cell(0, 4).foreColor, board::Color(0x00AA00));
        }
    }

    void noSlideWrapsAcrossTheEdge_data() {
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("end of a row into the start of the next") << 10 << 1 << 4;
        QTest::newRow("start of a row into the end of the one above") << 9 << 2 << 0;
        QTest::newRow("top row") << 24 << 0 << 4;
        QTest::newRow("bottom row") << 0 << 4 << 0;
    }
    void noSlideWrapsAcrossTheEdge() {
        QFETCH(int, blank);
        QFETCH(int, row);
        QFETCH(int, col);
        BoardFixture f;
        BoardFixture::Layout layout = BoardFixture::solved();
        layout[24] = layout[static_cast<std::size_t>(blank)];
        layout[static_cast<std::size_t>(blank)] = 0;
        f.lay(layout);
        const board::Grid before = f.Grid1;
        f.click(row, col);
        QCOMPARE(f.platform.beeps, 5);
        QVERIFY(f.Grid1.sameCells(before) || (f.Grid1.Row() == row && f.Grid1.Col() == col));
        QCOMPARE(f.read(), layout);
    }

    void anyFirstClickStartsTheClock_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("on the blank") << 2 << 2;
        QTest::newRow("on a tile that cannot move") << 0 << 0;
        QTest::newRow("on a tile that slides") << 2 << 1;
    }
    void anyFirstClickStartsTheClock() {
        QFETCH(int, row);
        QFETCH(int, col);
        BoardFixture f;
        f.lay(kBlankInMiddle);
        f.platform.now = 777;
        f.click(row, col);
        QVERIFY(f.clock.GameOn);
        QCOMPARE(f.clock.StartSecs, 777);
        // Later clicks do not restart it.
        f.platform.now = 800;
        f.click(0, 0);
        QCOMPARE(f.clock.StartSecs, 777);
        // The click writes no time; the next tick does.
        QCOMPARE(f.clock.caption(), QStringLiteral("00:00:00"));
        f.clock.Timer1_Timer();
        QCOMPARE(f.clock.caption(), QStringLiteral("00:00:23"));
    }

    void theCompletingSlideWinsOnce() {
        BoardFixture f;
        f.lay(kOneSlideFromSolved);
        f.platform.now = 100;
        f.click(0, 0);  // starts the clock, slides nothing
        f.platform.now = 100 + 207;
        f.clock.Timer1_Timer();
        bool stoppedWhileShown = false;
        BoardFixture::Layout shownOn{};
        f.platform.onMessage = [&] {
            stoppedWhileShown = !f.clock.GameOn;
            shownOn = f.read();
        };

        f.click(4, 4);

        QCOMPARE(f.platform.messages.size(), 1);
        const test::RecordedMessage& m = f.platform.messages.front();
        QCOMPARE(m.prompt, kWinPrefix + QStringLiteral("00:03:27"));
        QCOMPARE(m.prompt.size(), 35 + 1 + 11 + 8);
        QCOMPARE(m.icon, MessageIcon::Information);
        QCOMPARE(m.title, QStringLiteral("Slydra"));
        QVERIFY(stoppedWhileShown);
        QCOMPARE(shownOn, BoardFixture::solved());
        QCOMPARE(f.Grid1.Row(), 4);
        QCOMPARE(f.Grid1.Col(), 4);

        // Ticks after the win leave the time alone.
        f.platform.now += 50;
        f.clock.Timer1_Timer();
        QCOMPARE(f.clock.caption(), QStringLiteral("00:03:27"));

        // Clicks that slide nothing on the solved board announce nothing; they restart the clock.
        f.click(0, 0);
        QCOMPARE(f.platform.messages.size(), 1);
        QVERIFY(f.clock.GameOn);
        QCOMPARE(f.clock.StartSecs, f.platform.now);

        // Sliding out and back in wins again, with the time the label shows then.
        f.click(4, 3);
        QCOMPARE(f.platform.messages.size(), 1);
        f.platform.now += 9;
        f.clock.Timer1_Timer();
        f.click(4, 4);
        QCOMPARE(f.platform.messages.size(), 2);
        QCOMPARE(f.platform.messages.back().prompt, kWinPrefix + QStringLiteral("00:00:09"));
    }

    // Records beside the game hear of every deal and of every win, with the seconds the label
    // shows, before the message box holds the game up.
    void dealsAndWinsAreReported() {
        BoardFixture f;
        int deals = 0;
        bool dealtWhole = false;
        f.board.dealt = [&] {
            ++deals;
            dealtWhole = f.Grid1.Visible() && !f.clock.GameOn;
        };
        QList<std::pair<std::int64_t, qsizetype>> wins;  // seconds, messages shown before
        f.board.won = [&](std::int64_t secs) { wins.append({secs, f.platform.messages.size()}); };

        f.platform.now = 100;
        f.click(0, 0);
        f.board.Shuffle();
        QCOMPARE(deals, 1);
        QVERIFY(dealtWhole);
        QVERIFY(wins.isEmpty());

        f.lay(kOneSlideFromSolved);
        f.click(0, 0);
        f.platform.now = 100 + 207;
        f.clock.Timer1_Timer();
        f.click(4, 4);
        QCOMPARE(wins, (QList<std::pair<std::int64_t, qsizetype>>{{207, 0}}));

        // A win of the same board again is reported as it is: counting it is not the rules' job.
        f.click(4, 3);
        f.platform.now += 9;
        f.clock.Timer1_Timer();
        f.click(4, 4);
        QCOMPARE(wins, (QList<std::pair<std::int64_t, qsizetype>>{{207, 0}, {9, 1}}));
        QCOMPARE(deals, 1);
    }

    void onlyTheTextsDecideAWin() {
        // Hidden numbers, odd colours and pictures: still won from the texts alone.
        BoardFixture f;
        f.lay(kOneSlideFromSolved);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                f.Grid1.setRow(r);
                f.Grid1.setCol(c);
                f.Grid1.setCellPicture(f.ImageList1.ListImages(1).Picture);
                f.Grid1.setCellForeColor(f.Grid1.CellBackColor());
            }
        }
        f.click(4, 4);
        QCOMPARE(f.platform.messages.size(), 1);
    }

    // An arrow key slides the tile on the far side of the blank into it, by way of a click on
    // that tile: the beeps are those of the direction test that succeeds.
    void arrowKeySlidesTheTileBeyondTheBlank_data() {
        QTest::addColumn<board::SlideDirection>("direction");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("beeps");
        using D = board::SlideDirection;
        QTest::newRow("Left: the tile right of the blank") << D::Left << 2 << 3 << 2;
        QTest::newRow("Right: the tile left of the blank") << D::Right << 2 << 1 << 0;
        QTest::newRow("Up: the tile below the blank") << D::Up << 3 << 2 << 3;
        QTest::newRow("Down: the tile above the blank") << D::Down << 1 << 2 << 1;
    }
    void arrowKeySlidesTheTileBeyondTheBlank() {
        QFETCH(board::SlideDirection, direction);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, beeps);
        BoardFixture f;
        f.lay(kBlankInMiddle);
        // The current cell is anywhere; the key finds the blank by its text.
        f.Grid1.setRow(0);
        f.Grid1.setCol(0);
        // The deal's notion of the blank is stale after the first slide of a game.
        f.board.BlankRow = 4;
        f.board.BlankCol = 4;
        const QString tile = f.Grid1.TextMatrix(row, col);
        BoardFixture::Layout expected = kBlankInMiddle;
        expected[12] = tile.toInt();
        expected[static_cast<std::size_t>(row * 5 + col)] = 0;

        f.board.slideByKey(direction);

        QCOMPARE(f.read(), expected);
        QCOMPARE(f.platform.beeps, beeps);
        QCOMPARE(pictureNumber(f.Grid1.cell(2, 2).picture), tile.toInt());
        QCOMPARE(pictureNumber(f.Grid1.cell(row, col).picture), 25);
        // As after a click, the new blank is the current cell.
        QCOMPARE(f.Grid1.Row(), row);
        QCOMPARE(f.Grid1.Col(), col);
        QVERIFY(f.clock.GameOn);
        QVERIFY(f.platform.messages.isEmpty());
    }

    // With no tile on that side of the blank nothing moves, the beep sounds once, and no tile
    // was clicked, so the clock stays as it was.
    void arrowKeyAtTheEdgeBeepsOnce_data() {
        QTest::addColumn<int>("blank");
        QTest::addColumn<board::SlideDirection>("direction");
        using D = board::SlideDirection;
        QTest::newRow("Left, blank in the right column") << 14 << D::Left;
        QTest::newRow("Right, blank in the left column") << 10 << D::Right;
        QTest::newRow("Up, blank in the bottom row") << 22 << D::Up;
        QTest::newRow("Down, blank in the top row") << 2 << D::Down;
        QTest::newRow("Left, blank in the bottom-right corner") << 24 << D::Left;
        QTest::newRow("Down, blank in the top-left corner") << 0 << D::Down;
    }
    void arrowKeyAtTheEdgeBeepsOnce() {
        QFETCH(int, blank);
        QFETCH(board::SlideDirection, direction);
        BoardFixture f;
        BoardFixture::Layout layout = BoardFixture::solved();
        layout[24] = layout[static_cast<std::size_t>(blank)];
        layout[static_cast<std::size_t>(blank)] = 0;
        f.lay(layout);
        f.Grid1.setRow(1);
        f.Grid1.setCol(1);
        const board::Grid before = f.Grid1;

        f.board.slideByKey(direction);

        QCOMPARE(f.platform.beeps, 1);
        QVERIFY(f.Grid1.sameCells(before));
        QVERIFY(!f.clock.GameOn);
    }

    void firstArrowKeyStartsTheClockAndTheLastOneWins() {
        BoardFixture f;
        f.lay(kOneSlideFromSolved);
        f.platform.now = 500;
        f.board.slideByKey(board::SlideDirection::Right);  // 23 into the corner's neighbour
        QVERIFY(f.clock.GameOn);
        QCOMPARE(f.clock.StartSecs, 500);
        f.board.slideByKey(board::SlideDirection::Left);  // and back
        QVERIFY(f.platform.messages.isEmpty());
        f.board.slideByKey(board::SlideDirection::Left);  // 24 home: won
        QCOMPARE(f.read(), BoardFixture::solved());
        QCOMPARE(f.platform.messages.size(), 1);
        QVERIFY(f.platform.messages.front().prompt.startsWith(kWinPrefix));
        QVERIFY(!f.clock.GameOn);
        // Later keys on the solved board start a new timing, as clicks do.
        f.platform.now = 600;
        f.board.slideByKey(board::SlideDirection::Down);
        QVERIFY(f.clock.GameOn);
        QCOMPARE(f.clock.StartSecs, 600);
    }

    // While the preview covers the board a key does nothing at all: no slide, no beep, no clock.
    void arrowKeyDuringThePreviewDoesNothing_data() {
        QTest::addColumn<board::SlideDirection>("direction");
        QTest::newRow("a key that would slide") << board::SlideDirection::Left;
        QTest::newRow("a key at the edge") << board::SlideDirection::Up;
    }
    void arrowKeyDuringThePreviewDoesNothing() {
        QFETCH(board::SlideDirection, direction);
        BoardFixture f;
        f.lay(kOneSlideFromSolved);
        f.Grid2.setVisible(true);
        const board::Grid before = f.Grid1;
        f.board.slideByKey(direction);
        QVERIFY(f.Grid1.sameCells(before));
        QCOMPARE(f.platform.beeps, 0);
        QVERIFY(!f.clock.GameOn);
        QVERIFY(f.platform.messages.isEmpty());
        f.Grid2.setVisible(false);
        f.board.slideByKey(board::SlideDirection::Left);
        QCOMPARE(f.read(), BoardFixture::solved());
    }

    void slidesThatLeaveTheBoardUnsolvedAnnounceNothing() {
        BoardFixture f;
        BoardFixture::Layout layout = BoardFixture::solved();
        layout[0] = 0;
        layout[24] = 1;
        f.lay(layout);
        f.click(0, 1);  // slides 2 to the left: the first cell still differs
        QCOMPARE(f.platform.beeps, 2);
        QVERIFY(f.platform.messages.isEmpty());
        QVERIFY(f.clock.GameOn);
    }
};

QTEST_GUILESS_MAIN(TestMoves)
#include "tst_moves.moc"
