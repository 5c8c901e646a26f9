// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/set_reader.h"

#include <QtConcurrent/QtConcurrentMap>

namespace slydra::pictures {

QFuture<TileRead> startReadingSet(const PictureLibrary& library, const QString& prefix) {
    // The folder is looked up once, here: it lists the player's pages.
    return QtConcurrent::mapped(library.tileFileNames(prefix), [library](const QString& path) {
        return library.readTileAtRatio(path);
    });
}

std::vector<TileRead> readTilesOf(QFuture<TileRead> reading) {
    // Where no thread of the pool has taken the reading up yet, this one does it.
    const QList<TileRead> tiles = reading.results();
    return std::vector<TileRead>(tiles.begin(), tiles.end());
}

}  // namespace slydra::pictures
