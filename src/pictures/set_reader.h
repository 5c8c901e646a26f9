// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pictures/picture_library.h"

#include <QFuture>
#include <QString>

#include <vector>

namespace slydra::pictures {

// Starts reading the tiles of the set with this prefix as the start-up load reads them, each
// tile on a thread of Qt's global pool. The future's results are tiles 1 to 25 in order, each
// the picture or why there is none. The reading works on its own copies of the library and the
// prefix and shares nothing, so the caller may go on with other work, or go away, meanwhile.
QFuture<TileRead> startReadingSet(const PictureLibrary& library, const QString& prefix);

// The tiles of a reading so started, once every one is read, for
// PictureLibrary::insertReadable. A tile that no thread has taken yet is read on this one.
std::vector<TileRead> readTilesOf(QFuture<TileRead> reading);

}  // namespace slydra::pictures
