// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace slydra::pictures {

// A GIF file decoded in one pass: its first frame on its logical screen, or why not.
struct DecodedGif {
    enum class Fault {
        None,
        NotGif,         // no GIF signature
        CutShort,       // the data ends inside a block or before the trailer
        Damaged,        // the pixel data stops before its frame is full, or holds bad codes
        Malformed,      // a block that no GIF holds, or no frame at all
        Oversized,      // the screen or a frame declares a side above the limit
        OutsideScreen,  // the first frame does not lie within the screen
        TooManyFrames,  // more frames than kMaxGifFrames
        OutOfMemory
    };

    Fault fault = Fault::None;
    // Where fault is None: the screen's size, the first frame at its place on it (its palette,
    // transparency and interlace applied), transparent wherever the frame does not reach.
    QImage image;
    QSize declared;  // where fault is Oversized, the size declared
};

// A tile is one picture; an animation of more frames than this is refused, so that a small
// file of many tiny frames cannot make giflib keep a record of each.
inline constexpr int kMaxGifFrames = 256;

// Decodes `data` with giflib. Every size is checked against `maxSide` before any pixel memory
// is claimed; every frame's blocks are read to the trailer, only the first frame's pixels are
// decoded.
DecodedGif decodeGif(const QByteArray& data, int maxSide);

}  // namespace slydra::pictures
