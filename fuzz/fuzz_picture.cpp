// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as the picture file a player hands the set maker, read the way
// the set maker reads it and cut to the square a set is made from. The picture is refused or
// read; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "setmaker/make_set.h"

namespace {

QString* g_picturePath = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt finds its image format plugins through the application; both live as long as the run.
    static QCoreApplication app(*argc, *argv);
    // The decoders' warnings about each broken input would drown the fuzzer's own report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // As the tool and the game do, before anything is read.
    slydra::makeset::limitDecoderMemory();
    static QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "fuzz_picture: no scratch folder\n");
        std::exit(1);
    }
    // No extension: the reader must tell the format from the bytes, as it does for a player's
    // file of any name.
    static QString path = scratch.filePath(QStringLiteral("picture"));
    g_picturePath = &path;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(*g_picturePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            std::abort();
        }
    }
    const slydra::makeset::PictureRead picture = slydra::makeset::readPicture(*g_picturePath);
    if (!picture) {
        if (picture.error.isEmpty()) {
            std::abort();  // every refusal says why
        }
        return 0;
    }
    const QImage& image = picture.image;
    if (image.width() > slydra::makeset::kMaxPictureSide ||
        image.height() > slydra::makeset::kMaxPictureSide) {
        std::abort();
    }
    if (!slydra::makeset::checkPictureSize(image.size())) {
        const QImage square = slydra::makeset::squareOf(image, slydra::makeset::Crop::Centre);
        if (square.width() != square.height() || square.isNull()) {
            std::abort();
        }
    }
    return 0;
}
