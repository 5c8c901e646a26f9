// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/grid.h"

#include <stdexcept>
#include <string>

namespace slydra::board {

// Stores the cells of a grid, its current cell and its layout, and tells an observer of each
// change once it is stored. Callers either name a cell by row and column or first move the current
// cell with setRow and setCol and then write to it. A write reports its cell, a move reports the
// position left behind, and layout or visibility changes report the appearance as a whole.
Grid::Grid(Color defaultBackColor, Color defaultForeColor) {
    for (Cell& c : m_cells) {
        c.backColor = defaultBackColor;
        c.foreColor = defaultForeColor;
    }
}

void Grid::checkCell(int row, int col) {
    // Every rule addresses cells on the board only; anything else is a fault in the caller.
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) {
        throw std::out_of_range("grid cell (" + std::to_string(row) + "," + std::to_string(col) +
                                ") is off the board");
    }
}

const Cell& Grid::at(int row, int col) const {
    checkCell(row, col);
    // Cells lie row after row: with five columns, (2,3) is index 2 * 5 + 3 = 13.
    return m_cells[row * kCols + col];
}

Cell& Grid::at(int row, int col) {
    checkCell(row, col);
    return m_cells[row * kCols + col];
}

void Grid::notifyCell(int row, int col) {
    if (m_observer.observer) {
        m_observer.observer->cellChanged(row, col);
    }
}

void Grid::notifyAppearance() {
    if (m_observer.observer) {
        m_observer.observer->appearanceChanged();
    }
}

void Grid::setRow(int row) {
    // Checked before anything is stored, so a refused row leaves the current cell as it was and
    // the observer untold.
    checkCell(row, m_col);
    if (row == m_row) {
        return;
    }
    const int old = m_row;
    m_row = row;
    if (m_observer.observer) {
        // The observer gets the old position and can read the new one from the grid: setRow(3) at
        // (1,2) reports (1,2).
        m_observer.observer->currentCellChanged(old, m_col);
    }
}

void Grid::setCol(int col) {
    checkCell(m_row, col);
    if (col == m_col) {
        return;
    }
    const int old = m_col;
    m_col = col;
    if (m_observer.observer) {
        m_observer.observer->currentCellChanged(m_row, old);
    }
}

void Grid::setText(const QString& text) {
    current().text = text;
    notifyCell(m_row, m_col);
}

// Writes without moving the current cell, so a caller can fill a neighbour and go on with the cell
// it stands on.
void Grid::setTextMatrix(int row, int col, const QString& text) {
    at(row, col).text = text;
    notifyCell(row, col);
}

void Grid::setCellPicture(PictureRef picture) {
    current().picture = picture;
    notifyCell(m_row, m_col);
}

void Grid::setCellBackColor(Color color) {
    current().backColor = color;
    notifyCell(m_row, m_col);
}

void Grid::setCellForeColor(Color color) {
    current().foreColor = color;
    notifyCell(m_row, m_col);
}

void Grid::setVisible(bool visible) {
    m_visible = visible;
    notifyAppearance();
}

void Grid::setFontSize(double points) {
    m_fontSize = points;
    notifyAppearance();
}

void Grid::setRowHeightMin(int twips) {
    m_rowHeightMin = twips;
    notifyAppearance();
}

int Grid::ColWidth(int col) const {
    // Row 0 is always valid, so only the column is really tested.
    checkCell(0, col);
    return m_colWidth[col];
}

void Grid::setColWidth(int col, int twips) {
    checkCell(0, col);
    m_colWidth[col] = twips;
    notifyAppearance();
}

int Grid::ColAlignment(int col) const {
    checkCell(0, col);
    return m_colAlignment[col];
}

void Grid::setColAlignment(int col, int alignment) {
    checkCell(0, col);
    m_colAlignment[col] = alignment;
    notifyAppearance();
}

void Grid::setLeft(int twips) {
    m_left = twips;
    notifyAppearance();
}

void Grid::setTop(int twips) {
    m_top = twips;
    notifyAppearance();
}

void Grid::setWidth(int twips) {
    m_width = twips;
    notifyAppearance();
}

void Grid::setHeight(int twips) {
    m_height = twips;
    notifyAppearance();
}

// All four values are stored before the single notice, so the observer never sees a half-moved
// grid.
void Grid::Move(int left, int top, int width, int height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    notifyAppearance();
}

}  // namespace slydra::board
