// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board_solver.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace slydra::e2e;

Q_DECLARE_METATYPE(Tiles)
Q_DECLARE_METATYPE(CellPos)

namespace {

// Played here with its own bookkeeping rather than with slide(), so a fault in that rule cannot
// hide the same fault in the solver.
QString playOut(Tiles tiles, const std::vector<CellPos>& clicks) {
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const auto blank = std::find(tiles.begin(), tiles.end(), kBlank) - tiles.begin();
        const int blankRow = int(blank) / kSide;
        const int blankCol = int(blank) % kSide;
        const CellPos c = clicks[i];
        if (std::abs(c.row - blankRow) + std::abs(c.col - blankCol) != 1) {
            return QStringLiteral("click %1 at (%2,%3) is not next to the blank at (%4,%5)")
                .arg(i)
                .arg(c.row)
                .arg(c.col)
                .arg(blankRow)
                .arg(blankCol);
        }
        std::swap(tiles[std::size_t(blank)], tiles[std::size_t(c.row * kSide + c.col)]);
    }
    return tiles == solvedTiles() ? QString() : QStringLiteral("the board is not solved");
}

// On a board of odd width, a position can be solved exactly when its tiles, read in order
// with the blank left out, hold an even number of inversions.
bool solvable(const Tiles& tiles) {
    int inversions = 0;
    for (int i = 0; i < kCells; ++i) {
        for (int j = i + 1; j < kCells; ++j) {
            const int a = tiles[std::size_t(i)];
            const int b = tiles[std::size_t(j)];
            if (a != kBlank && b != kBlank && a > b) {
                ++inversions;
            }
        }
    }
    return inversions % 2 == 0;
}

Tiles shuffled(QRandomGenerator& random) {
    Tiles tiles = solvedTiles();
    for (int i = kCells - 1; i > 0; --i) {
        std::swap(tiles[std::size_t(i)], tiles[std::size_t(random.bounded(i + 1))]);
    }
    return tiles;
}

// A deal like the game's own: the blank walks at random from the solved board.
Tiles walked(QRandomGenerator& random, int steps) {
    Tiles tiles = solvedTiles();
    for (int step = 0; step < steps; ++step) {
        const auto blank = std::find(tiles.begin(), tiles.end(), kBlank) - tiles.begin();
        const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        const auto* d = dirs[random.bounded(4)];
        slide(tiles, {int(blank) / kSide + d[0], int(blank) % kSide + d[1]});
    }
    return tiles;
}

Tiles withSwap(int a, int b) {
    Tiles tiles = solvedTiles();
    std::swap(tiles[std::size_t(a)], tiles[std::size_t(b)]);
    return tiles;
}

}  // namespace

class TstBoardSolver : public QObject {
    Q_OBJECT

private slots:
    void slideMovesOnlyANeighbourOfTheBlank_data() {
        QTest::addColumn<CellPos>("clicked");
        QTest::addColumn<bool>("moves");
        // The blank is at (4,4) on the solved board.
        QTest::newRow("above") << CellPos{3, 4} << true;
        QTest::newRow("left") << CellPos{4, 3} << true;
        QTest::newRow("diagonal") << CellPos{3, 3} << false;
        QTest::newRow("two away") << CellPos{4, 2} << false;
        QTest::newRow("the blank itself") << CellPos{4, 4} << false;
        QTest::newRow("wraps from row 3") << CellPos{3, 0} << false;
        QTest::newRow("off the board") << CellPos{4, 5} << false;
    }
    void slideMovesOnlyANeighbourOfTheBlank() {
        QFETCH(CellPos, clicked);
        QFETCH(bool, moves);
        Tiles tiles = solvedTiles();
        QCOMPARE(slide(tiles, clicked), moves);
        Tiles expected = solvedTiles();
        if (moves) {
            std::swap(expected[std::size_t(clicked.row * kSide + clicked.col)],
                      expected[kCells - 1]);
        }
        QVERIFY(tiles == expected);
    }

    void refusesWhatCannotBeSolved_data() {
        QTest::addColumn<Tiles>("tiles");
        QTest::newRow("two tiles swapped") << withSwap(0, 1);
        QTest::newRow("last two tiles swapped") << withSwap(22, 23);
        Tiles twice = solvedTiles();
        twice[3] = 7;
        QTest::newRow("a tile twice") << twice;
        Tiles outOfRange = solvedTiles();
        outOfRange[0] = 0;
        QTest::newRow("no tile 1") << outOfRange;
    }
    void refusesWhatCannotBeSolved() {
        QFETCH(Tiles, tiles);
        QVERIFY(!solve(tiles));
    }

    void solvedBoardNeedsNoClicks() {
        const auto clicks = solve(solvedTiles());
        QVERIFY(clicks);
        QVERIFY(clicks->empty());
    }

    // Random arrangements cover positions a walk seldom reaches (tiles far from home, the blank
    // anywhere); walks cover the deals the game makes. Half of the arrangements cannot be
    // solved, and the solver must say so instead of playing something.
    void solvesEverySolvablePosition_data() {
        QTest::addColumn<Tiles>("tiles");
        QRandomGenerator random(20240611);
        for (int i = 0; i < 300; ++i) {
            QTest::addRow("arrangement %d", i) << shuffled(random);
        }
        for (int i = 0; i < 100; ++i) {
            QTest::addRow("walk %d", i) << walked(random, 1800 + int(random.bounded(201)));
        }
        QTest::newRow("one slide away") << withSwap(23, 24);
        Tiles blankTopLeft = solvedTiles();
        std::rotate(blankTopLeft.rbegin(), blankTopLeft.rbegin() + 1, blankTopLeft.rend());
        QTest::newRow("blank at the top left") << blankTopLeft;
    }
    void solvesEverySolvablePosition() {
        QFETCH(Tiles, tiles);
        const auto clicks = solve(tiles);
        QCOMPARE(bool(clicks), solvable(tiles));
        if (clicks) {
            const QString fault = playOut(tiles, *clicks);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
};

QTEST_GUILESS_MAIN(TstBoardSolver)
#include "tst_board_solver.moc"
