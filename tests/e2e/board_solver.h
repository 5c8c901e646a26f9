// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <vector>

namespace slydra::e2e {

// A 5 x 5 board as the end-to-end tests read it off the screen: cells in reading order, each
// holding its tile number 1..24, and kBlank for the blank cell.
constexpr int kSide = 5;
constexpr int kCells = kSide * kSide;
constexpr int kBlank = kCells;
using Tiles = std::array<int, kCells>;

struct CellPos {
    int row = 0;
    int col = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

// The solved board: 1..24 in reading order, the blank last.
Tiles solvedTiles();

// Every tile 1..25 exactly once.
bool isArrangement(const Tiles& tiles);

// Slides the tile at `clicked` into the blank; false, and no change, when the two are not
// neighbours. This is the one rule the solver's answer is played by.
bool slide(Tiles& tiles, CellPos clicked);

// The cells to click, in order, to bring `tiles` to the solved board; nullopt when no sequence
// of slides can (half of all arrangements), or when `tiles` is not an arrangement of 1..25.
std::optional<std::vector<CellPos>> solve(const Tiles& tiles);

}  // namespace slydra::e2e
