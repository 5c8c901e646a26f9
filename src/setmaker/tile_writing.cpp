// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/tile_writing.h"

#include "setmaker/gif_writer.h"
#include "setmaker/library_transaction.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace slydra::makeset {

namespace {

std::optional<QString> writePage(const QByteArray& html, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.flush()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

// Quantising the tiles is nearly all of the time a set takes; each tile is independent of the
// others, so they are written side by side on Qt's global thread pool, the program's one pool
// (the quantiser itself keeps to the thread that calls it, see gif_writer.cpp). Returns the
// first failure in the order of `jobs`.
std::optional<QString> writeTiles(const std::vector<std::pair<QImage, QString>>& jobs,
                                  const FileOps::WriteTile& write) {
    const auto errors = QtConcurrent::blockingMapped<std::vector<std::optional<QString>>>(
        jobs,
        [&write](const std::pair<QImage, QString>& job) { return write(job.first, job.second); });
    for (const auto& error : errors) {
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<QImage> cutTiles(const QImage& picture, int tileSide) {
    const int side = std::min(picture.width(), picture.height());
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    const int setSide = tileSide * kTilesPerSide;
    // Flattened before scaling, so the smoothing blends colours the player will see rather than
    // the hidden colours of transparent pixels.
    const QImage board =
        gif::flattenOnWhite(picture.copy(square))
            .scaled(setSide, setSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<QImage> tiles;
    tiles.reserve(kTileCount);
    for (int row = 0; row < kTilesPerSide; ++row) {
        for (int col = 0; col < kTilesPerSide; ++col) {
            tiles.push_back(board.copy(col * tileSide, row * tileSide, tileSide, tileSide));
        }
    }
    return tiles;
}

std::optional<QString> alikeTiles(const std::vector<QImage>& tiles) {
    // Within a few levels of its first pixel everywhere: smoothing and noise leave a plain sky
    // or wall a little uneven, yet the player sees one colour.
    auto flat = [](const QImage& tile) {
        const QImage rgb = tile.convertToFormat(QImage::Format_RGB32);
        const QRgb first = rgb.pixel(0, 0);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if (std::abs(qRed(line[x]) - qRed(first)) > 6 ||
                    std::abs(qGreen(line[x]) - qGreen(first)) > 6 ||
                    std::abs(qBlue(line[x]) - qBlue(first)) > 6) {
                    return false;
                }
            }
        }
        return true;
    };
    int identical = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (tiles[i] == tiles[j]) {
                ++identical;
                break;
            }
        }
    }
    const auto flatCount = std::count_if(tiles.begin(), tiles.end(), flat);
    if (identical == 0 && flatCount * 2 <= qsizetype(tiles.size())) {
        return std::nullopt;
    }
    QString why = identical > 0
                      ? QStringLiteral("%1 of its tiles repeat others exactly").arg(identical)
                      : QStringLiteral("%1 of its %2 tiles are a single flat colour")
                            .arg(flatCount)
                            .arg(tiles.size());
    return QStringLiteral("%1, so the puzzle will be hard to read").arg(why);
}

FileOps FileOps::standard() {
    return {[](const QImage& image, const QString& path) {
                return gif::writeGif(image, path, gif::Effort::Quick);
            },
            renameFile};
}

// Writes the new set's files into `work` and marks them complete.
std::optional<QString> writeNewFiles(const QString& name, const QImage& picture,
                                     const WorkFolders& work, const FileOps& ops) {
    if (!QDir().mkpath(work.tiles + kNew) || !QDir().mkpath(work.pages + kNew)) {
        return QStringLiteral("cannot write to the picture library %1").arg(work.pages);
    }
    const std::vector<QImage> tiles = cutTiles(picture);
    const std::vector<QImage> tiles2x = cutTiles(picture, kTileSide2x);
    std::vector<std::pair<QImage, QString>> jobs;
    for (int k = 1; k <= kTileCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        jobs.emplace_back(tiles2x[i], work.tiles + kNew + tileFileName2x(name, k));
        jobs.emplace_back(tiles[i], work.tiles + kNew + tileFileName(name, k));
    }
    if (auto error = writeTiles(jobs, ops.writeTile)) {
        return error;
    }
    const QString page = work.pages + kNew + pageFileName(name);
    if (auto error = writePage(pageHtml(name), page)) {
        return error;
    }
    // The tiles half first: incoming/ in the pages half is what says that all is there.
    for (const QString& half : {work.tiles, work.pages}) {
        if (auto error = renameFile(half + kNew, half + kIncoming)) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace slydra::makeset
