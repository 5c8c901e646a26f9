// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

namespace slydra::pictures {

// Whether every frame's compressed pixel data really yields all of the frame's pixels. Qt's GIF
// decoder fills a frame whose data stops early with its background and reports no error, so the
// library decodes the data once more with giflib, which tells.
enum class GifPixels {
    Complete,
    Damaged,     // the data stops before the frame is full, or holds codes no GIF can
    OutOfMemory  // giflib could not get the little memory it needs
};

// For data whose block structure readGifShape has found complete and whose frames are of a sane
// size: the check holds one row of a frame at a time.
GifPixels checkGifPixels(const QByteArray& data);

}  // namespace slydra::pictures
