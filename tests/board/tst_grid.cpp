// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/grid.h"
#include "board/image_list.h"
#include "support/board_fixture.h"

#include <QTest>

#include <vector>

using namespace slydra;
using board::Grid;
using test::NumberedPicture;
using test::pictureNumber;

namespace {

// Records which cells the grid says changed.
struct ChangeLog : board::GridObserver {
    // Kept in call order with repeats, so a test can check the sequence of reports and not just
    // which cells were touched.
    std::vector<std::pair<int, int>> cells;
    // Counted apart from the cell reports, because moving the current cell must not look like a
    // change to a cell.
    int currentMoves = 0;
    int appearance = 0;
    void cellChanged(int row, int col) override { cells.emplace_back(row, col); }
    void currentCellChanged(int, int) override { ++currentMoves; }
    void appearanceChanged() override { ++appearance; }
};

// A picture that remembers being told to let go of its pixels.
struct ReleasablePicture : board::Picture {
    int width() const override { return 70; }
    int height() const override { return 70; }
    void releasePixels() const override { released = true; }
    // Mutable because releasePixels() is const and still has to leave a trace the test can read.
    mutable bool released = false;
};

}  // namespace

// Qt Test runs a slot once per row of the _data slot with the same name. The slots build their own
// grids and lists, so none depends on what another left behind.
class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void imageListInsertsInFront() {
        board::ImageList list;
        std::vector<std::shared_ptr<NumberedPicture>> pics;
        // One picture more than the 25 loaded first; the last, at index 25, is held back for the
        // insert after the first checks.
        for (int k = 1; k <= 26; ++k) {
            pics.push_back(std::make_shared<NumberedPicture>(k));
        }
        // Counting down while always inserting at 1 leaves picture k at position k: 25 goes in
        // first, 24 pushes it to position 2, and so on until 1 stands in front.
        for (int k = 25; k >= 1; --k) {
            list.ListImages.Add(1, pics[static_cast<std::size_t>(k - 1)]);
        }
        QCOMPARE(list.ListImages.Count(), 25);
        for (int k = 1; k <= 25; ++k) {
            QCOMPARE(pictureNumber(list.ListImages(k).Picture), k);
        }
        // Inserting at 1 makes the new picture the first of 26; the former first is now second.
        list.ListImages.Add(1, pics[25]);
        QCOMPARE(list.ListImages.Count(), 26);
        QCOMPARE(pictureNumber(list.ListImages(1).Picture), 26);
        QCOMPARE(pictureNumber(list.ListImages(2).Picture), 1);
        QCOMPARE(pictureNumber(list.ListImages(26).Picture), 25);
        // A picture keeps its identity when it moves back: cells that refer to it stay right.
        QCOMPARE(list.ListImages(2).Picture, pics[0].get());
    }

    // Positions count from 1. With two pictures in the list, an insert may go to 1, 2 or 3, so 4
    // is the first position too high.
    void imageListRefusesPositionsOutsideTheList_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("zero") << 0;
        QTest::newRow("past the end plus one") << 4;
        QTest::newRow("negative") << -1;
    }
    void imageListRefusesPositionsOutsideTheList() {
        QFETCH(int, position);
        board::ImageList list;
        for (int k = 1; k <= 2; ++k) {
            list.ListImages.Add(k, std::make_shared<NumberedPicture>(k));
        }
        QVERIFY_THROWS_EXCEPTION(
            std::out_of_range, list.ListImages.Add(position, std::make_shared<NumberedPicture>(9)));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.ListImages(position));
        // The refused insert must leave the list as it was, with no half-added entry.
        QCOMPARE(list.ListImages.Count(), 2);
        // Appending right after the last one is allowed.
        list.ListImages.Add(3, std::make_shared<NumberedPicture>(3));
        QCOMPARE(pictureNumber(list.ListImages(3).Picture), 3);
    }

    void imageListLetsGoOfPicturesNoCellCanShow_data() {
        QTest::addColumn<int>("sets");          // sets of 25 loaded in front, one by one
        QTest::addColumn<bool>("releaseEach");  // release after every load, not only the last
        // A position behind 25 that a cell still shows after the second load, or 0; the picture
        // moves back with every later load and stays on its cell.
        QTest::addColumn<int>("shownBehind");
        QTest::addColumn<bool>("appendAtEnd");  // one more picture added after the last
        QTest::addColumn<QString>("released");  // positions, as ranges

        QTest::newRow("one set") << 1 << false << 0 << false << "";
        QTest::newRow("two sets") << 2 << false << 0 << false << "26-50";
        QTest::newRow("a cell still shows 30") << 2 << false << 30 << false << "26-29 31-50";
        QTest::newRow("three sets, one by one") << 3 << true << 0 << false << "26-75";
        // Position 30 holds the fifth picture of the first set. The third set pushes it back by 25
        // to 55, so the released range breaks there.
        QTest::newRow("shown at 30, then one more set")
            << 3 << true << 30 << false << "26-54 56-75";
        // The new picture lands at 76, behind 50 already released ones, so a search that stopped
        // at the first released picture would miss it.
        QTest::newRow("appended behind the released ones") << 3 << true << 0 << true << "26-76";
    }
    void imageListLetsGoOfPicturesNoCellCanShow() {
        QFETCH(int, sets);
        QFETCH(bool, releaseEach);
        QFETCH(int, shownBehind);
        QFETCH(bool, appendAtEnd);
        QFETCH(QString, released);
        board::ImageList list;
        std::vector<std::shared_ptr<ReleasablePicture>> pictures;
        Grid grid1;
        // Holds the one older picture that stays shown. On grid1 it would be overwritten when the
        // next set is laid.
        Grid grid2;
        // The board shows the set loaded last.
        const auto show = [&](int position) {
            grid2.setRow(0);
            grid2.setCol(0);
            grid2.setCellPicture(position ? list.ListImages(position).Picture : nullptr);
        };
        for (int set = 1; set <= sets; ++set) {
            for (int k = 1; k <= 25; ++k) {
                pictures.push_back(std::make_shared<ReleasablePicture>());
                // Inserting at k puts the new set at 1 to 25 in order and moves the earlier ones
                // back by 25 in all.
                list.ListImages.Add(k, pictures.back());
                // Positions fill the board row by row: k = 7 goes to row 1, column 1. Laying a new
                // set replaces the pictures of the set before it, which grid1 then no longer
                // shows.
                grid1.setRow((k - 1) / 5);
                grid1.setCol((k - 1) % 5);
                grid1.setCellPicture(list.ListImages(k).Picture);
            }
            // This has to come before the release below: a picture released first would keep its
            // flag set even if a cell showed it afterwards.
            if (set == 2 && shownBehind) {
                show(shownBehind);  // one picture of the first set stays on a cell
            }
            if (releaseEach || set == sets) {
                list.releaseHidden({&grid1, &grid2});
            }
        }
        if (appendAtEnd) {
            pictures.push_back(std::make_shared<ReleasablePicture>());
            list.ListImages.Add(list.ListImages.Count() + 1, pictures.back());
            list.releaseHidden({&grid1, &grid2});
        }
        QStringList ranges;
        int from = 0;
        // Runs one step past the last picture so that a range reaching the end is closed too: with
        // 50 pictures, k = 51 writes "26-50". The count is tested first because reading that
        // position would throw.
        for (int k = 1; k <= list.ListImages.Count() + 1; ++k) {
            const bool r =
                k <= list.ListImages.Count() &&
                static_cast<const ReleasablePicture*>(list.ListImages(k).Picture)->released;
            if (r && !from) {
                from = k;
            } else if (!r && from) {
                ranges << (from == k - 1 ? QString::number(from)
                                         : QStringLiteral("%1-%2").arg(from).arg(k - 1));
                from = 0;
            }
        }
        QCOMPARE(ranges.join(u' '), released);
    }

    void movingTheCurrentCellChangesNoCell() {
        test::BoardFixture f;
        // Numbers in board order with 0 for the blank, which is at row 1, column 1 here.
        f.lay({3,  1,  2,  4,  5,  6,  0,  7,  8,  9,  10, 11, 12,
               13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
        f.Grid1.setRow(2);
        f.Grid1.setCol(3);
        f.Grid1.setCellForeColor(0x123456);
        // The copy is taken and the log attached after the setup, so the colour written above is
        // part of the expected state and is not logged as a change.
        Grid before = f.Grid1;
        ChangeLog log;
        f.Grid1.setObserver(&log);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                f.Grid1.setRow(r);
                f.Grid1.setCol(c);
                QCOMPARE(f.Grid1.TextMatrix(r, c), f.Grid1.Text());
            }
        }
        // Back to the cell that was current when the copy was made.
        f.Grid1.setRow(2);
        f.Grid1.setCol(3);
        QVERIFY(log.cells.empty());
        QVERIFY(f.Grid1.sameCells(before));
    }

    void cellBackColorReadsBackTheNumberWritten_data() {
        QTest::addColumn<quint32>("color");
        QTest::newRow("black") << quint32(0);
        QTest::newRow("white") << quint32(0xFFFFFF);
        QTest::newRow("red in the low byte") << quint32(0x0000FF);
        QTest::newRow("odd value") << quint32(0x123457);
        // The top byte must survive as well, so the grid may not mask a colour to 24 bits.
        QTest::newRow("beyond 24 bits") << quint32(0x80000005);
    }
    void cellBackColorReadsBackTheNumberWritten() {
        QFETCH(quint32, color);
        Grid g(0xABCDEF, 0);
        QCOMPARE(g.CellBackColor(), board::Color(0xABCDEF));  // never written: the default
        g.setRow(3);
        g.setCol(1);
        g.setCellBackColor(color);
        // Only the row changes, so this reads (0, 1), which was never written; going back to row 3
        // finds the written cell again.
        g.setRow(0);
        QCOMPARE(g.CellBackColor(), board::Color(0xABCDEF));
        g.setRow(3);
        QCOMPARE(g.CellBackColor(), color);
    }

    void textMatrixReachesAnyCellAndLeavesTheCurrentOne() {
        Grid g;
        g.setRow(1);
        g.setCol(2);
        QCOMPARE(g.TextMatrix(4, 4), QString());  // never written reads empty
        g.setTextMatrix(4, 0, QStringLiteral("17"));
        QCOMPARE(g.Row(), 1);
        QCOMPARE(g.Col(), 2);
        // The write went to (4, 0), so the current cell (1, 2) is still empty.
        QCOMPARE(g.Text(), QString());
        g.setRow(4);
        g.setCol(0);
        QCOMPARE(g.Text(), QStringLiteral("17"));
    }

    void cellsOffTheBoardAreRefused() {
        Grid g;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setRow(5));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setCol(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.TextMatrix(0, 5));
        // A refused move must leave the current cell where it was, here at the starting (0, 0).
        QCOMPARE(g.Row(), 0);
        QCOMPARE(g.Col(), 0);
    }

    void eachWriteReportsOnlyTheCellItChanged() {
        Grid g;
        ChangeLog log;
        g.setObserver(&log);
        g.setRow(2);
        g.setCol(3);
        g.setText(QStringLiteral("5"));
        g.setCellBackColor(1);
        g.setTextMatrix(0, 4, QStringLiteral("6"));
        // The text and the colour written to (2, 3) are reported one by one, not merged. The write
        // to (0, 4) names its own cell and does not move the current one, so only setRow and
        // setCol count as moves.
        const std::vector<std::pair<int, int>> expected{{2, 3}, {2, 3}, {0, 4}};
        QCOMPARE(log.cells, expected);
        QCOMPARE(log.currentMoves, 2);
        g.Move(420, 390, 5100, 5100);
        QCOMPARE(g.Left(), 420);
        QCOMPARE(g.Height(), 5100);
        // Move sets four values in one call but reports a single change of appearance.
        QCOMPARE(log.appearance, 1);
    }
};

// Runs without a GUI application object, so the tests use plain Picture subclasses and not
// pixmaps, which need one. The moc include after it is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
