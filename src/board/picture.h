// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace slydra::board {

// Colours as the game stores them: 0x00BBGGRR, blue in the high byte and red in the low byte.
using Color = std::uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

// A picture that a cell can show. The board only passes references around; what a picture
// holds and how it is drawn is the business of the picture library and the grid's view.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Lets go of whatever the picture holds for drawing, once it can never be drawn again. The
    // picture itself lives on, so references to it stay valid.
    virtual void releasePixels() const {}
};

// Cells refer to pictures that the image list owns; the image list keeps every picture for the
// life of the window, so a reference never dangles.
using PictureRef = const Picture*;

}  // namespace slydra::board
