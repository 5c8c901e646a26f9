// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/board.h"
#include "pictures/picture_library.h"
#include "platform/platform.h"

namespace slydra::pictures {

// Choosing the picture to play with: a set from the list, or the hidden switch between the two
// sets that ship first. A set that cannot be loaded whole changes nothing and says why.
class PictureChoice {
public:
    // `grid1` and `grid2` are the grids the board deals into: a picture neither shows after a
    // deal is let go of.
    PictureChoice(const PictureLibrary& library, board::ImageList& imageList1, board::Board& board,
                  const board::Grid& grid1, const board::Grid& grid2, Platform& platform);

    // Prefix of the set this choice loaded last; empty until the player chooses one.
    QString PicSetName;
    // Page name of that set ("bird.html"), the name its records are kept under.
    const QString& pageName() const { return m_pageName; }

    // The player chose `entry` from the list. False when the set could not be loaded, in which
    // case the message has been shown and everything is as it was.
    bool Combo1_Click(const QString& entry);
    // "Change Pic": bird, then elephant, then bird again.
    bool Command4_Click();

private:
    bool load(const QString& prefix, const QString& setName);
    void deal();

    const PictureLibrary& m_library;
    board::ImageList& m_imageList1;
    board::Board& m_board;
    const board::Grid& m_grid1;
    const board::Grid& m_grid2;
    Platform& m_platform;
    QString m_pageName;
};

}  // namespace slydra::pictures
