// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/grid.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace slydra::app {

// Shows a grid model: each cell's background, its picture scaled into the cell, its text over it
// in the cell's text colour, light grey grid lines and a mark on the current cell. It repaints
// only the cells that change.
class GridView : public QWidget, public board::GridObserver {
    Q_OBJECT

public:
    GridView(board::Grid& model, const QStringList& fontFamilies, QWidget* parent);
    ~GridView() override;

    // Called after a click on a cell, once that cell has become the current one.
    std::function<void()> clicked;

    // Where a cell is drawn, in the view's pixels; an empty rectangle for cells off the grid.
    QRect cellRect(int row, int col) const;

    void cellChanged(int row, int col) override;
    void currentCellChanged(int oldRow, int oldCol) override;
    void appearanceChanged() override;

    static QColor toQColor(board::Color color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool cellAt(const QPoint& pos, int* row, int* col) const;
    const QPixmap& scaledPicture(board::PictureRef picture, const QSize& size);
    void scaleAllPictures();

    board::Grid& m_model;
    QStringList m_fontFamilies;
    QHash<board::PictureRef, QPixmap> m_scaled;
    QSize m_scaledFor;
    double m_fontPoints = -1;
    QFont m_cellFont;
    int m_pressedRow = -1;
    int m_pressedCol = -1;
};

}  // namespace slydra::app
