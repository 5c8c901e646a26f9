// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as a tile file, through the one pass of checks and decoding that
// the game gives every tile it reads. A tile is refused or read; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>

#include "pictures/picture_library.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt finds its image format plugins through the application; it lives as long as the run.
    static QCoreApplication app(*argc, *argv);
    // The decoders' warnings about each broken input would drown the fuzzer's own report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const slydra::pictures::TileRead tile = slydra::pictures::PictureLibrary::decodeTile(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (tile) {
        // A read tile is a picture that can be drawn: never empty, its pixels no more than a
        // cell keeps, the size it stands for within the sides allowed.
        using slydra::pictures::PictureLibrary;
        const QImage& image = tile.picture->image();
        if (image.isNull() || image.width() > PictureLibrary::kKeptTileSide ||
            image.height() > PictureLibrary::kKeptTileSide ||
            tile.picture->width() > PictureLibrary::kMaxTileSide ||
            tile.picture->height() > PictureLibrary::kMaxTileSide) {
            std::abort();
        }
    } else if (tile.reason.isEmpty()) {
        std::abort();  // every refusal says why
    }
    return 0;
}
