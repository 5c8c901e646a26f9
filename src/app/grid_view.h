// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/board.h"
#include "board/grid.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace slydra::app {

// Shows a grid model: each cell's background, its picture scaled into the cell at the screen's own
// pixels, its text over it in the cell's text colour, light grey grid lines and, where asked for,
// a mark on the blank. It repaints only the cells that change.
class GridView : public QWidget, public board::GridObserver {
    Q_OBJECT

public:
    GridView(board::Grid& model, const QStringList& fontFamilies, QWidget* parent);
    ~GridView() override;

    // Called after a click on a cell, once that cell has become the current one.
    std::function<void()> clicked;
    // Called for each arrow key pressed while the view has the focus, held keys repeating as the
    // desktop repeats them. Without it the keys go on to the window.
    std::function<void(board::SlideDirection)> arrowPressed;

    // Where a cell is drawn, in the view's pixels; an empty rectangle for cells off the grid.
    QRect cellRect(int row, int col) const;

    // Whether the blank, the cell whose text is empty, carries its mark, with or without the
    // focus. The blank shows a picture like any tile, so on the board the mark is what tells it;
    // the preview shows the whole picture and has no use for one.
    void setBlankMarked(bool marked);
    bool blankMarked() const { return m_blankMarked; }
    // The grid model the view shows, for what tells a screen reader of its cells.
    const board::Grid& model() const { return m_model; }
    // The mark lies in a band this many of the view's pixels wide just inside the cell: a dark
    // line, a light one, then the picture veiled. The rest of the picture shows as it is.
    static constexpr int kMarkWidth = 8;
    static constexpr int kMarkLineWidth = 2;

    // How many scaled pictures the view keeps for its repaints.
    int scaledPictureCount() const { return int(m_scaled.size()); }

    void cellChanged(int row, int col) override;
    void currentCellChanged(int oldRow, int oldCol) override;
    void appearanceChanged() override;

    static QColor toQColor(board::Color color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool cellAt(const QPoint& pos, int* row, int* col) const;
    const QPixmap& scaledPicture(board::PictureRef picture, const QSize& size);
    void startScaling();
    // The tile pictures of the cells `logical` pixels in size that are not scaled to `pixels`
    // yet, each once.
    QList<board::PictureRef> picturesToScale(const QSize& logical, const QSize& pixels) const;
    void takeScaling(const QSize& pixels);
    bool shownInACell(board::PictureRef picture) const;
    // Tells a screen reader, where one listens, that a cell's name may have changed.
    void tellScreenReaders(int row, int col);
    void drawMark(QPainter& painter, const QRect& inner, const QPixmap* picture,
                  const QColor& background) const;

    board::Grid& m_model;
    QStringList m_fontFamilies;
    QHash<board::PictureRef, QPixmap> m_scaled;
    QSize m_scaledFor;  // in device pixels
    // The cells' pictures being scaled on other threads, to m_scalingFor device pixels: the
    // results come in the order of the pictures.
    QFuture<QImage> m_scaling;
    QList<board::PictureRef> m_scalingPictures;
    QSize m_scalingFor;
    bool m_blankMarked = false;
    bool m_refocusWhenShown = false;
    double m_fontPoints = -1;
    QFont m_cellFont;
    int m_pressedRow = -1;
    int m_pressedCol = -1;
};

}  // namespace slydra::app
