// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QColor>
#include <QVector>

#include <cstdint>

namespace slydra::pictures::test {

// A GIF89a file of one frame, built by hand because Qt cannot write GIF. `pixels` holds one
// palette index per pixel, row by row; the palette has up to 256 colours.
QByteArray gifBytes(int width, int height, const QVector<QRgb>& palette,
                    const QVector<std::uint8_t>& pixels);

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
