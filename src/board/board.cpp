// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board.h"

namespace slydra::board {

namespace {

// The tile numbers as the cells hold them, made once: a deal writes 24 of them every time.
const QString& tileText(int k) {
    static const auto texts = [] {
        std::array<QString, 26> t;
        for (int i = 1; i <= 25; ++i) {
            t[static_cast<std::size_t>(i)] = QString::number(i);
        }
        return t;
    }();
    return texts[static_cast<std::size_t>(k)];
}

}  // namespace

Board::Board(Grid& grid1, Grid& grid2, const ImageList& imageList1, clock::GameClock& clock,
             Platform& platform)
    : Grid1(grid1), Grid2(grid2), ImageList1(imageList1), m_clock(clock), m_platform(platform) {}

void Board::Shuffle() {
    m_platform.setMousePointer(MousePointer::Hourglass);
    Grid1.setVisible(false);

    // The solved arrangement. The text of (4,4) is left alone: in mid-game it may still hold a
    // number, which the walk's first effective step clears.
    int k = 1;
    for (int r = 0; r < Grid::kRows; ++r) {
        for (int c = 0; c < Grid::kCols && k <= 24; ++c, ++k) {
            Grid1.setTextMatrix(r, c, tileText(k));
            if (c == 0) {
                Grid1.setRow(r);
                Grid2.setRow(r);
            }
            Grid1.setCol(c);
            Grid2.setCol(c);
            const PictureRef picture = ImageList1.ListImages(k).Picture;
            Grid1.setCellPicture(picture);
            Grid2.setCellPicture(picture);
        }
    }
    Grid1.setRow(4);
    Grid2.setRow(4);
    Grid1.setCol(4);
    Grid2.setCol(4);
    Grid1.setCellPicture(ImageList1.ListImages(25).Picture);
    Grid2.setCellPicture(ImageList1.ListImages(25).Picture);

    BlankRow = 4;
    BlankCol = 4;
    Grid1.setRow(4);
    Grid1.setCol(4);
    Grid1.setCellBackColor(kWhite);

    m_platform.reseedFromTimer();
    // The fraction is truncated before the 1800 is added: added first, the largest draws round
    // up to 2001 in floating point.
    const int n = 1800 + static_cast<int>(201 * m_platform.drawUniform());
    // A refused move uses up its step like any other, so the walk counts attempts.
    for (int step = 0; step < n; ++step) {
        m_platform.reseedFromTimer();
        const int d = static_cast<int>(4 * m_platform.drawUniform()) + 1;
        switch (d) {
            case 1:
                moveright();
                break;
            case 2:
                moveleft();
                break;
            case 3:
                movetop();
                break;
            default:
                movebott();
                break;
        }
        Grid1.setRow(BlankRow);
        Grid1.setCol(BlankCol);
    }

    Grid1.setVisible(true);
    m_clock.GameOn = false;
    m_platform.setMousePointer(MousePointer::Default);
    if (dealt) {
        dealt();
    }
}

void Board::moveleft() {
    if (BlankCol == 0) {
        return;
    }
    MoveRow = BlankRow;
    MoveCol = BlankCol - 1;
    SetMove();
    BlankCol = BlankCol - 1;
}

void Board::moveright() {
    if (BlankCol == 4) {
        return;
    }
    MoveRow = BlankRow;
    MoveCol = BlankCol + 1;
    SetMove();
    BlankCol = BlankCol + 1;
}

void Board::movetop() {
    if (BlankRow == 0) {
        return;
    }
    MoveRow = BlankRow - 1;
    MoveCol = BlankCol;
    SetMove();
    BlankRow = BlankRow - 1;
}

void Board::movebott() {
    if (BlankRow == 4) {
        return;
    }
    MoveRow = BlankRow + 1;
    MoveCol = BlankCol;
    SetMove();
    BlankRow = BlankRow + 1;
}

void Board::SetFC() {
    // The number is drawn in the cell's own background colour, so it cannot be seen.
    Grid1.setCellForeColor(TestMode ? kBlack : Grid1.CellBackColor());
}

void Board::SetMove() {
    Grid1.setCol(MoveCol);
    Grid1.setRow(MoveRow);
    const Color a = Grid1.CellBackColor();
    TilePic = Grid1.CellPicture();
    const QString t = Grid1.Text();

    Grid1.setCol(BlankCol);
    Grid1.setRow(BlankRow);
    const Color b = Grid1.CellBackColor();
    BlankPic = Grid1.CellPicture();

    Grid1.setCellBackColor(a);
    Grid1.setCellPicture(TilePic);
    SetFC();
    Grid1.setText(t);

    // Empty text rather than a swap: this is what clears a number left at (4,4) by a deal
    // started in mid-game.
    Grid1.setCol(MoveCol);
    Grid1.setRow(MoveRow);
    Grid1.setCellBackColor(b);
    Grid1.setCellPicture(BlankPic);
    SetFC();
    Grid1.setText(QString());
}

void Board::Grid1_Click() {
    // Any click starts the clock, also one that slides nothing.
    if (!m_clock.GameOn) {
        m_clock.start();
    }
    ClickRow = Grid1.Row();
    ClickCol = Grid1.Col();
    if (Grid1.Text().isEmpty()) {
        m_platform.beep();
    }
    if (!CheckRIGHT() && !CheckBOTT() && !CheckLEFT() && !CheckTOP()) {
        m_platform.beep();
    }
}

void Board::slideByKey(SlideDirection direction) {
    if (Grid2.Visible()) {
        return;
    }
    // The blank is found by its empty text: after the first slide of a game BlankRow and
    // BlankCol no longer tell where it is.
    int row = -1;
    int col = -1;
    for (int r = 0; r < Grid::kRows && row < 0; ++r) {
        for (int c = 0; c < Grid::kCols; ++c) {
            if (Grid1.TextMatrix(r, c).isEmpty()) {
                row = r;
                col = c;
                break;
            }
        }
    }
    if (row < 0) {
        m_platform.beep();
        return;
    }
    switch (direction) {
        case SlideDirection::Left:
            ++col;
            break;
        case SlideDirection::Right:
            --col;
            break;
        case SlideDirection::Up:
            ++row;
            break;
        case SlideDirection::Down:
            --row;
            break;
    }
    if (row < 0 || row >= Grid::kRows || col < 0 || col >= Grid::kCols) {
        m_platform.beep();
        return;
    }
    // The key is a click on that tile, with the beeps, clock start and win test of one.
    Grid1.setRow(row);
    Grid1.setCol(col);
    Grid1_Click();
}

bool Board::CheckRIGHT() {
    return slideInto(0, +1, Grid1.Col() == 4);
}
bool Board::CheckBOTT() {
    return slideInto(+1, 0, Grid1.Row() == 4);
}
bool Board::CheckLEFT() {
    return slideInto(0, -1, Grid1.Col() == 0);
}
bool Board::CheckTOP() {
    return slideInto(-1, 0, Grid1.Row() == 0);
}

void Board::stepCurrent(bool vertical, int row, int col) {
    // Only the row moves for a slide up or down, only the column for one left or right.
    if (vertical) {
        Grid1.setRow(row);
    } else {
        Grid1.setCol(col);
    }
}

bool Board::slideInto(int dRow, int dCol, bool atEdge) {
    // The edge is tested before any neighbour is read, so no slide wraps to another row.
    if (atEdge) {
        m_platform.beep();
        return false;
    }
    const int nRow = ClickRow + dRow;
    const int nCol = ClickCol + dCol;
    // The blank is found by its empty text.
    if (!Grid1.TextMatrix(nRow, nCol).isEmpty()) {
        m_platform.beep();
        return false;
    }
    Grid1.setTextMatrix(nRow, nCol, Grid1.Text());
    const Color tileColor = Grid1.CellBackColor();
    TilePic = Grid1.CellPicture();

    stepCurrent(dRow != 0, nRow, nCol);
    const Color blankColor = Grid1.CellBackColor();
    BlankPic = Grid1.CellPicture();
    Grid1.setCellBackColor(tileColor);
    Grid1.setCellPicture(TilePic);
    SetFC();

    stepCurrent(dRow != 0, ClickRow, ClickCol);
    Grid1.setCellBackColor(blankColor);
    Grid1.setCellPicture(BlankPic);
    SetFC();
    Grid1.setText(QString());

    wincheck();
    return true;
}

QString Board::winMessage(const QString& timeTaken) {
    return QStringLiteral("Y o u    w o n    t h e    G a m e ") + QChar(13) +
           QStringLiteral("Time Taken ") + timeTaken;
}

void Board::wincheck() {
    int r = 0;
    int c = 0;
    for (int i = 1; i <= 24; ++i) {
        // Texts are compared as texts; the blank's empty text simply differs.
        if (Grid1.TextMatrix(r, c) != tileText(i)) {
            return;
        }
        if (++c == 5) {
            c = 0;
            ++r;
        }
    }
    m_clock.GameOn = false;
    const QString timeTaken = m_clock.caption();
    if (won) {
        won(m_clock.shownSeconds());
    }
    m_platform.showMessage(winMessage(timeTaken), MessageIcon::Information,
                           QStringLiteral("Slydra"));
}

}  // namespace slydra::board
