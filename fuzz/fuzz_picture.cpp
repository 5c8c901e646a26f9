// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as the picture file a player hands the set maker, read the way
// the set maker reads it and cut to the square a set is made from. The first byte chooses the
// file's suffix (picture_suffixes.h), the rest is the file. The picture is refused or read;
// nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "picture_suffixes.h"
#include "setmaker/make_set.h"

namespace {

QTemporaryDir* g_scratch = nullptr;

QString pathFor(std::uint8_t first) {
    const QString suffix = QString::fromLatin1(slydra::fuzz::suffixFor(first));
    return g_scratch->filePath(suffix.isEmpty() ? QStringLiteral("picture")
                                                : QStringLiteral("picture.") + suffix);
}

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
    g_scratch = &scratch;
    // A FIFO beside the picture: a drawing that gets the reader to open it stalls the run, and
    // the fuzzer's time cap reports the input.
    ::mkfifo(QFile::encodeName(scratch.filePath(QStringLiteral("fifo"))).constData(), 0600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No suffix without a first byte: the reader tells the format from the bytes alone.
    const QString path = pathFor(size > 0 ? data[0] : 0);
    const char* bytes = reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0);
    const auto length = static_cast<qint64>(size > 0 ? size - 1 : 0);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes, length) != length) {
            std::abort();
        }
    }
    const slydra::makeset::PictureRead picture = slydra::makeset::readPicture(path);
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
