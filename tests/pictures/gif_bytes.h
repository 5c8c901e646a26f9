// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QVector>

#include <cstdint>
#include <utility>

namespace slydra::pictures::test {

// A GIF89a file of one frame, built by hand because Qt cannot write GIF. `pixels` holds one
// palette index per pixel, row by row; the palette has up to 256 colours.
QByteArray gifBytes(int width, int height, const QVector<QRgb>& palette,
                    const QVector<std::uint8_t>& pixels);

// One frame of a GIF built by gifBytes below.
struct GifFrame {
    GifFrame(QRect place, QVector<std::uint8_t> pixels) : place(place), pixels(std::move(pixels)) {}

    QRect place;                   // on the screen
    QVector<std::uint8_t> pixels;  // one palette index per pixel, row by row as drawn
    QVector<QRgb> palette;         // a table of the frame's own; empty: the screen's
    bool interlaced = false;       // the rows are written in the four passes of interlacing
    int transparent = -1;          // the index a graphic control block makes clear, or -1
};

// A GIF89a file of any number of frames on a screen of `screen` with a 256-entry palette.
QByteArray gifBytes(QSize screen, const QVector<QRgb>& palette, const QVector<GifFrame>& frames);

// A GIF of one colour.
QByteArray solidGif(int width, int height, QRgb colour);

// Offsets of the fields the tests tamper with.
inline constexpr int kScreenWidthOffset = 6;       // logical screen width, 16-bit little-endian
inline constexpr int kScreenHeightOffset = 8;      // logical screen height
inline constexpr int kFrameWidthOffset = 786;      // the frame's width in its image descriptor
inline constexpr int kFrameHeightOffset = 788;     // and its height
inline constexpr int kFrameSeparatorOffset = 781;  // the 0x2C that opens the image descriptor
inline constexpr int kFirstBlockOffset = 792;      // length byte of the first LZW data block

// Overwrites a 16-bit little-endian field.
void putWord(QByteArray& bytes, int offset, int value);

}  // namespace slydra::pictures::test
