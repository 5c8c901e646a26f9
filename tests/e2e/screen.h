// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board_solver.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace slydra::e2e {

// The window's layout in client pixels, as a player sees it.
inline constexpr QPoint kBoardOrigin{28, 26};
inline constexpr int kBoardSide = 340;
inline constexpr int kCellPitch = 67;  // 66 pixels of picture and one of grid line
inline constexpr int kCellPicture = 66;
inline constexpr QRect kShowPicButton{98, 384, 59, 27};
inline constexpr QRect kCombo{160, 388, 75, 21};

inline const QColor kGridLine{0xC0, 0xC0, 0xC0};
inline const QColor kOutsideGrey{0x80, 0x80, 0x80};

// The picture area of cell (row, col) on the screen, for a window whose client area starts at
// `client`.
QRect cellOnScreen(QPoint client, int row, int col);
QPoint cellCentre(QPoint client, int row, int col);

// Mean absolute difference per colour channel, 0..255; images of equal size.
double meanDifference(const QImage& a, const QImage& b);

// A set's 25 tiles as the board shows them: each GIF scaled into a cell's picture.
std::vector<QImage> cellPictures(const QString& tilesFolder, const QString& set);

// Which of `tiles` (tile k at index k-1) each cell shows, 0 where none is close enough.
Tiles readBoard(const QImage& shot, QPoint client, const std::vector<QImage>& tiles);

// The board read from flat-colour tiles by each cell's colour, 0 where none is close.
Tiles readFlatBoard(const QImage& shot, QPoint client, const std::vector<QColor>& colours);

QString describe(const Tiles& tiles);

// Rows of an image that hold dark pixels, joined into bands where they touch.
struct Band {
    int top = 0;
    int bottom = 0;  // inclusive
    int left = 0;
    int right = 0;  // inclusive
};
std::vector<Band> darkBands(const QImage& image, int darkerThan);

}  // namespace slydra::e2e
