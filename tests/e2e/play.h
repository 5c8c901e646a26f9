// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board_solver.h"
#include "x_session.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace slydra::e2e {

// Reads the board off a screenshot.
using BoardReader = std::function<Tiles(const QImage&)>;

// Plays `clicks` on the board from `dealt` with real clicks, a batch at a time, and checks after
// each batch that the screen shows what the slides should have made. The last batch is not
// checked: its final slide brings up the win message over the board. Returns why the game went
// wrong, with the last screenshot in `last`, or nothing once every click was made.
std::optional<QString> playClicks(XSession& x, QPoint client, Tiles dealt,
                                  const std::vector<CellPos>& clicks, const BoardReader& read,
                                  QImage* last);

// The same with the arrow keys alone, typed to the window that has the input focus: each click
// becomes the key that slides that tile into the blank.
std::optional<QString> playKeys(XSession& x, Tiles dealt, const std::vector<CellPos>& clicks,
                                const BoardReader& read, QImage* last);

}  // namespace slydra::e2e
