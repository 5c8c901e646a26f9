// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace slydra::app {

// What a screen reader is told of the game: the window is a frame named by its title, the board
// a table of 5 rows and 5 columns whose cells say which tile they hold, and only the controls on
// show are listed. Installed once for the whole program, before the window is made.
void installGameAccessibility();

// A board cell's name for a screen reader, from its text: its tile's number or the blank.
QString accessibleCellName(const QString& text);

}  // namespace slydra::app
