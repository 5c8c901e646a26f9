// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/board_fixture.h"

#include <QTest>

using namespace slydra;
using test::BoardFixture;
using test::pictureNumber;

namespace {

// On a board five cells wide a position can be reached from the solved one exactly when its
// 24 tile numbers, read in board order with the blank skipped, have an even number of inversions.
int inversions(const BoardFixture::Layout& layout) {
    int n = 0;
    for (int i = 0; i < 25; ++i) {
        for (int j = i + 1; j < 25; ++j) {
            const int a = layout[static_cast<std::size_t>(i)];
            const int b = layout[static_cast<std::size_t>(j)];
            n += (a != 0 && b != 0 && a > b) ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

class TestDeal : public QObject {
    Q_OBJECT

private slots:
    void exchangeMovesTileIntoBlank_data() {
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<int>("moveRow");
        QTest::addColumn<int>("moveCol");
        QTest::newRow("from the left, numbers hidden") << false << 4 << 3;
        QTest::newRow("from above, numbers hidden") << false << 3 << 4;
        QTest::newRow("from the left, test mode") << true << 4 << 3;
        QTest::newRow("from above, test mode") << true << 3 << 4;
    }
    void exchangeMovesTileIntoBlank() {
        QFETCH(bool, testMode);
        QFETCH(int, moveRow);
        QFETCH(int, moveCol);
        BoardFixture f;
        f.lay(BoardFixture::solved());
        f.Grid1.setRow(0);
        f.Grid1.setCol(0);
        f.Grid1.setCellForeColor(0x777777);
        const board::Grid before = f.Grid1;
        const QString tile = f.Grid1.TextMatrix(moveRow, moveCol);

        f.board.TestMode = testMode;
        f.board.BlankRow = 4;
        f.board.BlankCol = 4;
        f.board.MoveRow = moveRow;
        f.board.MoveCol = moveCol;
        f.board.SetMove();

        const board::Cell& oldBlank = f.Grid1.cell(4, 4);
        QCOMPARE(oldBlank.text, tile);
        QCOMPARE(pictureNumber(oldBlank.picture), tile.toInt());
        QCOMPARE(oldBlank.backColor, BoardFixture::kDefaultBack);
        QCOMPARE(oldBlank.foreColor, testMode ? board::kBlack : BoardFixture::kDefaultBack);

        const board::Cell& newBlank = f.Grid1.cell(moveRow, moveCol);
        QCOMPARE(newBlank.text, QString());
        QCOMPARE(pictureNumber(newBlank.picture), 25);
        QCOMPARE(newBlank.backColor, board::kWhite);
        QCOMPARE(newBlank.foreColor, testMode ? board::kBlack : board::kWhite);

        // The new blank is current; no other cell changed, and the blank's position is the
        // caller's to update.
        QCOMPARE(f.Grid1.Row(), moveRow);
        QCOMPARE(f.Grid1.Col(), moveCol);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                if ((r == 4 && c == 4) || (r == moveRow && c == moveCol)) {
                    continue;
                }
                QVERIFY(f.Grid1.cell(r, c) == before.cell(r, c));
            }
        }
        QCOMPARE(f.board.BlankRow, 4);
        QCOMPARE(f.board.BlankCol, 4);
    }

    void dealsAreScrambledSolvableAndLeaveOneBlank() {
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            BoardFixture f(seed);
            f.platform.now = 5000;
            f.clock.StartSecs = 42;
            f.clock.FindTime(207);
            f.clock.GameOn = true;
            f.board.Shuffle();

            const auto layout = f.read();
            const auto where = [&] { return qPrintable(QStringLiteral("seed %1").arg(seed)); };
            QVERIFY2(f.emptyCells() == 1, where());
            QVERIFY2(f.Grid1.Text().isEmpty(), where());
            QVERIFY2(f.Grid1.Row() == f.board.BlankRow && f.Grid1.Col() == f.board.BlankCol,
                     where());
            QVERIFY2(inversions(layout) % 2 == 0, where());
            QVERIFY2(f.Grid1.cell(f.board.BlankRow, f.board.BlankCol).backColor == board::kWhite,
                     where());
            QVERIFY2(pictureNumber(f.Grid1.CellPicture()) == 25, where());
            // Every tile still shows its own picture.
            for (int i = 0; i < 25; ++i) {
                const int k = layout[static_cast<std::size_t>(i)];
                QVERIFY2(pictureNumber(f.Grid1.cell(i / 5, i % 5).picture) == (k ? k : 25),
                         where());
                QVERIFY2(pictureNumber(f.Grid2.cell(i / 5, i % 5).picture) == i + 1, where());
                QVERIFY2(f.Grid2.cell(i / 5, i % 5).text.isEmpty(), where());
            }
            const int attempts = f.platform.draws - 1;
            QVERIFY2(attempts >= 1800 && attempts <= 2000, where());
            QVERIFY2(f.platform.reseeds == f.platform.draws, where());

            QVERIFY(f.Grid1.Visible());
            QVERIFY(!f.clock.GameOn);
            QCOMPARE(f.clock.StartSecs, 42);
            QCOMPARE(f.clock.caption(), QStringLiteral("00:03:27"));
            QCOMPARE(f.platform.pointerHistory,
                     QList<MousePointer>({MousePointer::Hourglass, MousePointer::Default}));
            QVERIFY(f.platform.messages.isEmpty());
        }
    }

    void walkLengthSpansBothEnds_data() {
        QTest::addColumn<double>("firstDraw");
        QTest::addColumn<int>("attempts");
        QTest::newRow("lowest draw") << 0.0 << 1800;
        QTest::newRow("middle") << 0.5 << 1900;
        QTest::newRow("highest draw") << 0.9999999999 << 2000;
        // The largest double below 1: 1800 + 201 * u rounds to 2001 if added before truncating.
        QTest::newRow("largest draw there is") << std::nextafter(1.0, 0.0) << 2000;
    }
    void walkLengthSpansBothEnds() {
        QFETCH(double, firstDraw);
        QFETCH(int, attempts);
        BoardFixture f;
        f.platform.fixedDraws = {firstDraw};
        f.board.Shuffle();
        QCOMPARE(f.platform.draws - 1, attempts);
    }

    // Fixed draws for the first steps of a walk from (4,4), each with where the blank stands
    // after it: 1 moves it right, 2 left, 3 up, 4 down, chosen by int(4u) + 1, so each draw is
    // tried at both ends of its quarter.
    void directionsFollowTheDraws_data() {
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QList<int>>("blankPath");  // row * 5 + col after each step
        const double justBelow = std::nextafter(0.25, 0.0);
        QTest::newRow("2 left, lowest and highest of its quarter")
            << QList<double>{0.25, std::nextafter(0.5, 0.0)} << QList<int>{23, 22};
        QTest::newRow("3 up") << QList<double>{0.5, 0.74} << QList<int>{19, 14};
        QTest::newRow("4 down is refused at the bottom, then up and down")
            << QList<double>{0.75, 0.5, std::nextafter(1.0, 0.0)} << QList<int>{24, 19, 24};
        QTest::newRow("1 right is refused at the edge, then left and right")
            << QList<double>{0.0, 0.3, justBelow} << QList<int>{24, 23, 24};
        QTest::newRow("a walk round a square")
            << QList<double>{0.3, 0.6, 0.1, 0.9} << QList<int>{23, 18, 19, 24};
    }
    void directionsFollowTheDraws() {
        QFETCH(QList<double>, draws);
        QFETCH(QList<int>, blankPath);
        // The blank is read off the deal as it goes, at the re-seed before each next draw.
        BoardFixture f;
        f.platform.fixedDraws.push_back(0.0);  // 1800 steps
        for (const double u : draws) {
            f.platform.fixedDraws.push_back(u);
        }
        QList<int> path;
        f.platform.onReseed = [&] {
            if (f.platform.draws > 1 && path.size() < blankPath.size()) {
                path.append(f.board.BlankRow * 5 + f.board.BlankCol);
            }
        };
        f.board.Shuffle();
        QCOMPARE(path, blankPath);
    }

    void refusedMovesUseUpTheirSteps() {
        // From (4,4) a walk that only ever asks for "right" is refused at every step: the
        // board stays solved, every attempt is spent, and a deal never announces a win.
        BoardFixture f;
        f.platform.fixedDraws.assign(1 + 1800, 0.1);
        f.platform.fixedDraws.front() = 0.0;
        f.board.Shuffle();
        QCOMPARE(f.platform.draws, 1801);
        auto expected = BoardFixture::solved();
        QCOMPARE(f.read(), expected);
        QVERIFY(f.platform.messages.isEmpty());
        QCOMPARE(f.board.BlankRow, 4);
        QCOMPARE(f.board.BlankCol, 4);
    }

    void dealInMidGameStillLeavesOneBlank_data() {
        QTest::addColumn<int>("blank");
        QTest::newRow("blank top left") << 0;
        QTest::newRow("blank in the middle") << 12;
        QTest::newRow("blank beside the corner") << 23;
    }
    void dealInMidGameStillLeavesOneBlank() {
        QFETCH(int, blank);
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            BoardFixture f(seed);
            BoardFixture::Layout layout = BoardFixture::solved();
            // Put the blank elsewhere and its tile in the corner.
            layout[24] = layout[static_cast<std::size_t>(blank)];
            layout[static_cast<std::size_t>(blank)] = 0;
            f.lay(layout);
            f.board.Shuffle();
            QCOMPARE(f.emptyCells(), 1);
            QVERIFY(f.Grid1.TextMatrix(f.board.BlankRow, f.board.BlankCol).isEmpty());
            QVERIFY(inversions(f.read()) % 2 == 0);
        }
    }

    void testModeShowsTouchedNumbersInBlack() {
        BoardFixture f(7);
        f.board.TestMode = true;
        f.board.Shuffle();
        int black = 0;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const board::Cell& cell = f.Grid1.cell(r, c);
                // Cells no exchange touched keep the grid's own text colour.
                QVERIFY(cell.foreColor == board::kBlack ||
                        cell.foreColor == BoardFixture::kDefaultFore);
                black += cell.foreColor == board::kBlack ? 1 : 0;
            }
        }
        QVERIFY(black > 10);

        f.board.TestMode = false;
        f.board.Shuffle();
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const board::Cell& cell = f.Grid1.cell(r, c);
                QVERIFY(cell.foreColor == cell.backColor || cell.foreColor == board::kBlack ||
                        cell.foreColor == BoardFixture::kDefaultFore);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDeal)
#include "tst_deal.moc"
