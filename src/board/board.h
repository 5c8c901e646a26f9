// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/grid.h"
#include "board/image_list.h"
#include "clock/game_clock.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>

namespace slydra::board {

// An arrow key: the way the tile on the far side of the blank slides into it.
enum class SlideDirection { Left, Right, Up, Down };

// The rules of the board: the deal, the player's slides and the test for a solved board. The
// whole state of the board lives in the cells of the play grid; the members below are the
// window's variables that the rules share.
class Board {
public:
    Board(Grid& grid1, Grid& grid2, const ImageList& imageList1, clock::GameClock& clock,
          Platform& platform);

    PictureRef TilePic = nullptr;
    PictureRef BlankPic = nullptr;
    int BlankRow = 0;
    int BlankCol = 0;
    bool TestMode = false;
    int MoveCol = 0;
    int MoveRow = 0;
    int ClickCol = 0;
    int ClickRow = 0;

    void Shuffle();
    bool CheckTOP();
    bool CheckBOTT();
    bool CheckRIGHT();
    bool CheckLEFT();
    void wincheck();
    void moveleft();
    void moveright();
    void movetop();
    void movebott();
    void SetFC();
    void SetMove();
    void Grid1_Click();

    // An arrow key: the tile on the far side of the blank (for Left the one to its right) is
    // made the current cell and clicked. Where the blank is at that edge nothing moves and the
    // beep sounds once; while the preview covers the board nothing happens at all.
    void slideByKey(SlideDirection direction);

    static QString winMessage(const QString& timeTaken);

    // Told of every deal once it is dealt, and of every win, with the seconds the clock shows,
    // before the message: for records kept beside the game, which the rules never read.
    std::function<void()> dealt;
    std::function<void(std::int64_t shownSecs)> won;

private:
    // One direction test: the blank must be the clicked cell's neighbour at (dRow, dCol).
    bool slideInto(int dRow, int dCol, bool atEdge);
    void stepCurrent(bool vertical, int row, int col);

    Grid& Grid1;
    Grid& Grid2;
    const ImageList& ImageList1;
    clock::GameClock& m_clock;
    Platform& m_platform;
};

}  // namespace slydra::board
