// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/picture.h"

#include <QString>

#include <array>

namespace slydra::board {

struct Cell {
    QString text;
    PictureRef picture = nullptr;
    Color backColor = kWhite;
    Color foreColor = kBlack;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// Told about every change, so a view can repaint just the cells that changed.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void cellChanged(int row, int col) = 0;
    virtual void currentCellChanged(int oldRow, int oldCol) = 0;
    // Font size, column widths, alignment, place, size or visibility.
    virtual void appearanceChanged() = 0;
};

// Column alignment: the text stands in the middle of the cell, across and down.
inline constexpr int kAlignCenterCenter = 4;

// A 5 x 5 grid of cells with one current cell, and no widget in it. Cell operations act on the
// current cell (Row, Col) or on any cell by row and column (TextMatrix). Places and sizes are in
// twips, 15 to the pixel.
class Grid {
public:
    static constexpr int kRows = 5;
    static constexpr int kCols = 5;

    // The colours a cell has before the game writes any: the desktop's window and text colours.
    explicit Grid(Color defaultBackColor = kWhite, Color defaultForeColor = kBlack);

    void setObserver(GridObserver* observer) { m_observer.observer = observer; }

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void setRow(int row);
    void setCol(int col);

    const QString& Text() const { return current().text; }
    void setText(const QString& text);
    const QString& TextMatrix(int row, int col) const { return at(row, col).text; }
    void setTextMatrix(int row, int col, const QString& text);

    PictureRef CellPicture() const { return current().picture; }
    void setCellPicture(PictureRef picture);
    Color CellBackColor() const { return current().backColor; }
    void setCellBackColor(Color color);
    Color CellForeColor() const { return current().foreColor; }
    void setCellForeColor(Color color);

    const Cell& cell(int row, int col) const { return at(row, col); }

    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    double FontSize() const { return m_fontSize; }
    void setFontSize(double points);

    int RowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(int twips);
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void Move(int left, int top, int width, int height);

    // The cells and the current cell; what a test compares before and after a click.
    bool sameCells(const Grid& other) const {
        return m_cells == other.m_cells && m_row == other.m_row && m_col == other.m_col;
    }

private:
    static void checkCell(int row, int col);
    const Cell& at(int row, int col) const;
    Cell& at(int row, int col);
    const Cell& current() const { return m_cells[m_row * kCols + m_col]; }
    Cell& current() { return m_cells[m_row * kCols + m_col]; }
    void notifyCell(int row, int col);
    void notifyAppearance();

    std::array<Cell, kRows * kCols> m_cells;
    int m_row = 0;
    int m_col = 0;
    bool m_visible = true;
    double m_fontSize = 8.25;
    int m_rowHeightMin = 0;
    std::array<int, kCols> m_colWidth{960, 960, 960, 960, 960};
    std::array<int, kCols> m_colAlignment{9, 9, 9, 9, 9};
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    // A copy of a grid is a snapshot of its cells: it does not report to the original's view.
    struct ObserverSlot {
        GridObserver* observer = nullptr;
        ObserverSlot() = default;
        ObserverSlot(const ObserverSlot&) {}
        ObserverSlot& operator=(const ObserverSlot&) { return *this; }
    };
    ObserverSlot m_observer;
};

}  // namespace slydra::board
