// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "platform/file_descriptor.h"
#include "setmaker/cut_short.h"
#include "setmaker/jpeg_check.h"
#include "setmaker/svg_check.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace slydra::makeset {

std::optional<Crop> cropNamed(const QString& word) {
    static const std::pair<const char*, Crop> kNames[] = {
        {"centre", Crop::Centre}, {"top", Crop::Top},     {"bottom", Crop::Bottom},
        {"left", Crop::Left},     {"right", Crop::Right},
    };
    for (const auto& [text, crop] : kNames) {
        if (word == QLatin1String(text)) {
            return crop;
        }
    }
    return std::nullopt;
}

QImage squareOf(const QImage& picture, Crop crop) {
    const int side = std::min(picture.width(), picture.height());
    int x = (picture.width() - side) / 2;
    int y = (picture.height() - side) / 2;
    if (crop == Crop::Top) {
        y = 0;
    } else if (crop == Crop::Bottom) {
        y = picture.height() - side;
    } else if (crop == Crop::Left) {
        x = 0;
    } else if (crop == Crop::Right) {
        x = picture.width() - side;
    }
    return picture.copy(x, y, side, side);
}

namespace {

// Why the file at `path` could not be opened, from open(2)'s errno.
QString notOpened(const QString& path, int error) {
    if (error == ENOENT || error == ENOTDIR) {
        // Qt stands U+FFFD in for each byte of a name that is not UTF-8, and no file is named
        // so: the name given is not the file's own.
        if (path.contains(QChar::ReplacementCharacter)) {
            return QStringLiteral(
                "there is no such file; its name as given is not valid UTF-8, so it cannot "
                "name the file (rename the file to a name in UTF-8)");
        }
        return QStringLiteral("there is no such file");
    }
    if (error == ELOOP) {
        return QStringLiteral("its name leads through symbolic links that form a loop");
    }
    return qt_error_string(error).toLower();
}

// Why an open file of this kind is no picture: reading a FIFO or a device could wait for ever
// or never end.
std::optional<QString> notARegularFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe (FIFO)"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

// Why a picture of this declared size and pixel format is too big to decode, or nothing.
std::optional<QString> tooBig(QSize declared, QImage::Format format) {
    if (!declared.isValid()) {
        return std::nullopt;
    }
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide ||
        pixels > kMaxPicturePixels) {
        return QStringLiteral("it declares %1 x %2 pixels, more than the %3 megapixels allowed")
            .arg(declared.width())
            .arg(declared.height())
            .arg(kMaxPicturePixels / 1'000'000);
    }
    // Pictures of 16 bits a channel decode to twice the bytes of their pixels.
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytes = pixels * std::max(bits, 8) / 8;
    if (bytes > kMaxPictureBytes) {
        constexpr qint64 kMB = 1'000'000;
        return QStringLiteral(
                   "it declares %1 x %2 pixels of %3 bits each, %4 MB once decoded, more than "
                   "the %5 MB allowed")
            .arg(declared.width())
            .arg(declared.height())
            .arg(bits)
            .arg((bytes + kMB - 1) / kMB)
            .arg(kMaxPictureBytes / kMB);
    }
    return std::nullopt;
}

// Decoding a 12-megapixel photo whole costs far more than all the rest of making a set; decoded
// at a reduced size with one factor for both sides, it keeps its proportions, so the square cut
// from it shows the same part of the picture. Invalid when it is to be read whole.
QSize reducedSize(QSize declared) {
    if (!declared.isValid()) {
        return {};
    }
    const int shorter = std::min(declared.width(), declared.height());
    if (shorter <= 2 * kSetSide2x) {
        return {};
    }
    const double factor = double(kSetSide2x) / shorter;
    return {std::max(kSetSide2x, qRound(declared.width() * factor)),
            std::max(kSetSide2x, qRound(declared.height() * factor))};
}

// The picture turned as its EXIF data asks, in the order Qt's reader turns it.
QImage upright(QImage image, QImageIOHandler::Transformations turn) {
    const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip) {
        image = std::move(image).mirrored(mirror, flip);
    }
    if (turn.testFlag(QImageIOHandler::TransformationRotate90)) {
        image = image.transformed(QTransform().rotate(90));
    }
    return image;
}

// Reads the picture from `device`, whose format is known and whose size has passed.
PictureRead decode(QIODevice& device, const QByteArray& format, qint64 fileSize,
                   QImageReader& probe) {
    const QSize reduced = reducedSize(probe.size());
    const QImageIOHandler::Transformations turn = probe.transformation();
    if (!device.seek(0)) {
        return {{}, device.errorString().toLower()};
    }
    if (format == "jpeg") {
        // Decoded once, by the reader that also checks it.
        JpegRead jpeg = readJpeg(device, reduced);
        if (jpeg.image.isNull()) {
            return {{}, jpeg.error};
        }
        return {upright(std::move(jpeg.image), turn), QString()};
    }
    std::optional<QString> notWhole;
    if (format == "gif") {
        notWhole = gifNotWhole(device);
    } else if (format == "bmp") {
        notWhole = bmpNotWhole(device, fileSize);
    }
    if (notWhole) {
        return {{}, *notWhole};
    }
    if (!device.seek(0)) {
        return {{}, device.errorString().toLower()};
    }
    QImageReader reader(&device, format);
    reader.setAutoTransform(true);
    if (reduced.isValid()) {
        reader.setScaledSize(reduced);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {{}, reader.errorString().toLower()};
    }
    return {std::move(image), QString()};
}

}  // namespace

void limitDecoderMemory() {
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
}

PictureRead readPicture(const QString& path) {
    const auto cannot = [&](const QString& why) {
        return PictureRead{{}, QStringLiteral("cannot read the picture %1: %2").arg(path, why)};
    };
    // Opened once, without waiting (a FIFO would wait for a writer), and only the open file is
    // looked at from then on: the name may be another file by the time it is read.
    const OpenedFile opened = openWithoutBlocking(QFile::encodeName(path));
    if (!opened) {
        return cannot(notOpened(path, opened.error));
    }
    // Read through that descriptor, which `opened` closes once the file is gone.
    QFile file(path);
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return cannot(file.errorString().toLower());
    }
    const struct stat& info = opened.info;
    if (auto refusal = notARegularFile(info.st_mode)) {
        return cannot(*refusal);
    }
    // The name's suffix hints at the format first, as when Qt opens a file by its name: a TGA
    // has no signature to be known by. The open file has no name of its own.
    QImageReader probe(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (!probe.canRead()) {
        return cannot(QStringLiteral("it is not a picture in a format Qt reads"));
    }
    // Known by the name it was asked for, which may be the suffix's: "jpg" is "jpeg".
    QByteArray format = probe.format();
    if (format == "jpg") {
        format = "jpeg";
    } else if (format == "dib") {
        format = "bmp";
    }
    // An SVG drawing is checked before Qt's reader parses it, which opens what it refers to,
    // and is drawn from the very text checked.
    QBuffer drawing;
    QIODevice* device = &file;
    if (format.startsWith("svg")) {
        const QByteArray bytes = file.read(kMaxSvgBytes + 1);
        if (bytes.size() > kMaxSvgBytes) {
            return cannot(QStringLiteral("it is an SVG drawing of more than %1 MB")
                              .arg(kMaxSvgBytes / (1024 * 1024)));
        }
        SvgCheck svg = checkSvg(bytes);
        if (!svg) {
            return cannot(svg.refusal);
        }
        drawing.setData(std::move(svg.document));
        drawing.open(QIODevice::ReadOnly);
        format = "svg";
        probe.setDevice(&drawing);
        probe.setFormat(format);
        device = &drawing;
    }
    // Judged by the header, before any pixel memory is claimed.
    if (auto refusal = tooBig(probe.size(), probe.imageFormat())) {
        return cannot(*refusal);
    }
    PictureRead read = decode(*device, format, qint64(info.st_size), probe);
    if (!read) {
        return cannot(read.error);
    }
    // A header may declare one size and the data make another (a GIF's frame and its screen).
    if (auto refusal = tooBig(read.image.size(), read.image.format())) {
        return cannot(*refusal);
    }
    return read;
}

std::optional<QString> checkPictureSize(QSize size) {
    if (size.width() < kTileSide || size.height() < kTileSide) {
        return QStringLiteral("the picture is %1 x %2 pixels; it must be at least %3 x %3")
            .arg(size.width())
            .arg(size.height())
            .arg(kTileSide);
    }
    return std::nullopt;
}

}  // namespace slydra::makeset
