// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

class QIODevice;

namespace slydra::makeset {

// The reason given for any picture whose data stops before the picture it declares does.
QString cutShortReason();

// Qt's GIF and BMP readers paint whatever a file lacks black and call the picture read; these
// tell. Each reads `device` from its current position, which it leaves anywhere.

// Why the first picture of a GIF file is not whole, or nothing: giflib decodes its rows and
// says when the data stops early or holds codes no GIF can. A screen, on which Qt's reader
// paints that picture, larger than a picture may be is refused too.
std::optional<QString> gifNotWhole(QIODevice& device);

// Why a BMP file of `fileSize` bytes does not hold the rows its header declares, or nothing:
// the rows of an uncompressed picture are counted in bytes, a run-length coded one is walked
// to its end marker.
std::optional<QString> bmpNotWhole(QIODevice& device, qint64 fileSize);

}  // namespace slydra::makeset
