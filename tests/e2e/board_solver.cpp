// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board_solver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace slydra::e2e {

namespace {

// The board is solved in stages, as a player would: the top rows one at a time, then the last
// two rows column by column, and finally the 2 x 2 corner. Each stage brings one, two or three
// tiles home while the cells finished by earlier stages stay untouched. Within a stage only the
// stage's tiles and the blank matter, so a breadth-first search over their positions (at most
// 25^4 states) finds the stage's moves; this copes with the awkward cases (the last two tiles
// of a row, the last column pair) without hand-written move sequences.
struct Stage {
    std::vector<int> tiles;
    bool blankHome = false;  // the last stage also puts the blank in its corner
};

std::vector<Stage> stages() {
    std::vector<Stage> result;
    auto tileAt = [](int row, int col) { return row * kSide + col + 1; };
    for (int row = 0; row < kSide - 2; ++row) {
        for (int col = 0; col < kSide - 2; ++col) {
            result.push_back({{tileAt(row, col)}});
        }
        result.push_back({{tileAt(row, kSide - 2), tileAt(row, kSide - 1)}});
    }
    for (int col = 0; col < kSide - 2; ++col) {
        result.push_back({{tileAt(kSide - 2, col), tileAt(kSide - 1, col)}});
    }
    result.push_back(
        {{tileAt(kSide - 2, kSide - 2), tileAt(kSide - 2, kSide - 1), tileAt(kSide - 1, kSide - 2)},
         true});
    return result;
}

int homeOf(int tile) {
    return tile - 1;
}

// The cells next to `cell`, ended by -1.
std::array<int, 5> neighbours(int cell) {
    std::array<int, 5> result{-1, -1, -1, -1, -1};
    std::size_t n = 0;
    const int row = cell / kSide;
    const int col = cell % kSide;
    if (row > 0) {
        result[n++] = cell - kSide;
    }
    if (row < kSide - 1) {
        result[n++] = cell + kSide;
    }
    if (col > 0) {
        result[n++] = cell - 1;
    }
    if (col < kSide - 1) {
        result[n++] = cell + 1;
    }
    return result;
}

// Positions of the blank and of up to three stage tiles, packed base 25 with the blank lowest.
constexpr std::size_t kMostTracked = 4;
using Positions = std::array<int, kMostTracked>;
using Key = std::uint32_t;

Key pack(const Positions& positions, std::size_t count) {
    Key key = 0;
    for (std::size_t i = count; i-- > 0;) {
        key = key * kCells + Key(positions[i]);
    }
    return key;
}

Positions unpack(Key key, std::size_t count) {
    Positions positions{};
    for (std::size_t i = 0; i < count; ++i) {
        positions[i] = int(key % kCells);
        key /= kCells;
    }
    return positions;
}

// The blank's moves (the cells clicked) that finish `stage` without entering `locked` cells.
std::optional<std::vector<int>> searchStage(const Tiles& tiles, const Stage& stage,
                                            const std::array<bool, kCells>& locked) {
    const std::size_t count = stage.tiles.size() + 1;
    Positions start{};
    for (int cell = 0; cell < kCells; ++cell) {
        if (tiles[std::size_t(cell)] == kBlank) {
            start[0] = cell;
        }
        for (std::size_t i = 0; i < stage.tiles.size(); ++i) {
            if (tiles[std::size_t(cell)] == stage.tiles[i]) {
                start[i + 1] = cell;
            }
        }
    }
    auto done = [&](const Positions& positions) {
        for (std::size_t i = 0; i < stage.tiles.size(); ++i) {
            if (positions[i + 1] != homeOf(stage.tiles[i])) {
                return false;
            }
        }
        return !stage.blankHome || positions[0] == kCells - 1;
    };

    std::size_t states = 1;
    for (std::size_t i = 0; i < count; ++i) {
        states *= kCells;
    }
    constexpr Key kUnseen = ~Key(0);
    std::vector<Key> cameFrom(states, kUnseen);
    const Key first = pack(start, count);
    cameFrom[first] = first;
    std::vector<Key> queue{first};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Key key = queue[head];
        const Positions positions = unpack(key, count);
        if (done(positions)) {
            // Each step's clicked cell is where the blank went.
            std::vector<int> clicks;
            for (Key k = key; k != first; k = cameFrom[k]) {
                clicks.push_back(int(k % kCells));
            }
            std::reverse(clicks.begin(), clicks.end());
            return clicks;
        }
        for (const int next : neighbours(positions[0])) {
            if (next < 0) {
                break;
            }
            if (locked[std::size_t(next)]) {
                continue;
            }
            Positions moved = positions;
            for (std::size_t i = 1; i < count; ++i) {
                if (moved[i] == next) {
                    moved[i] = positions[0];
                }
            }
            moved[0] = next;
            const Key nextKey = pack(moved, count);
            if (cameFrom[nextKey] == kUnseen) {
                cameFrom[nextKey] = key;
                queue.push_back(nextKey);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool isArrangement(const Tiles& tiles) {
    std::array<bool, kCells + 1> seen{};
    for (const int tile : tiles) {
        if (tile < 1 || tile > kCells || seen[std::size_t(tile)]) {
            return false;
        }
        seen[std::size_t(tile)] = true;
    }
    return true;
}

Tiles solvedTiles() {
    Tiles tiles{};
    for (int cell = 0; cell < kCells; ++cell) {
        tiles[std::size_t(cell)] = cell + 1;
    }
    return tiles;
}

bool slide(Tiles& tiles, CellPos clicked) {
    if (clicked.row < 0 || clicked.row >= kSide || clicked.col < 0 || clicked.col >= kSide) {
        return false;
    }
    const int cell = clicked.row * kSide + clicked.col;
    for (const int next : neighbours(cell)) {
        if (next >= 0 && tiles[std::size_t(next)] == kBlank) {
            std::swap(tiles[std::size_t(next)], tiles[std::size_t(cell)]);
            return true;
        }
    }
    return false;
}

std::optional<std::vector<CellPos>> solve(const Tiles& tiles) {
    if (!isArrangement(tiles)) {
        return std::nullopt;
    }
    Tiles board = tiles;
    std::array<bool, kCells> locked{};
    std::vector<CellPos> clicks;
    for (const Stage& stage : stages()) {
        const auto stageClicks = searchStage(board, stage, locked);
        if (!stageClicks) {
            return std::nullopt;
        }
        for (const int cell : *stageClicks) {
            const CellPos pos{cell / kSide, cell % kSide};
            slide(board, pos);
            clicks.push_back(pos);
        }
        for (const int tile : stage.tiles) {
            locked[std::size_t(homeOf(tile))] = true;
        }
    }
    return clicks;
}

}  // namespace slydra::e2e
