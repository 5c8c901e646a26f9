// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

namespace slydra::artwork {

// The icon: a small landscape cut into 3 x 3 sliding tiles on a maroon
// tray, the bottom-right tile missing. Every size is laid out on whole
// pixels so the gaps between the tiles stay sharp down to 16 pixels.
QImage drawIcon(int size);

// The 32 x 32 icon reduced to a fixed palette of at most 16 colours: the
// game's window icon.
QImage drawIcon16Colours();

// The same drawing as an SVG document on a 256-unit canvas, for the
// scalable slot of the icon theme.
QString iconSvg();

}  // namespace slydra::artwork
