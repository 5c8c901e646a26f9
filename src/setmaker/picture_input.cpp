// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "setmaker/jpeg_check.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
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

PictureRead readPicture(const QString& path) {
    const QString cannot = QStringLiteral("cannot read the picture %1: %2");
    const QFileInfo info(path);
    if (!info.exists()) {
        return {{}, cannot.arg(path, QStringLiteral("there is no such file"))};
    }
    // Opening a FIFO or a device could block for ever or read without end.
    if (!info.isFile()) {
        return {{}, cannot.arg(path, QStringLiteral("it is not a regular file"))};
    }
    // A file the player may not read would otherwise pass for a picture of no known format.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, cannot.arg(path, file.errorString().toLower())};
    }
    file.close();
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {{}, cannot.arg(path, QStringLiteral("it is not a picture in a format Qt reads"))};
    }
    // Judged by the header, before any pixel memory is claimed.
    const QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide ||
         qint64(declared.width()) * declared.height() > kMaxPicturePixels)) {
        return {{},
                cannot.arg(path, QStringLiteral("it declares %1 x %2 pixels, more than the %3 "
                                                "megapixels allowed")
                                     .arg(declared.width())
                                     .arg(declared.height())
                                     .arg(kMaxPicturePixels / 1'000'000))};
    }
    if (reader.format() == "jpeg") {
        if (auto missing = jpegDataMissing(path)) {
            return {{}, cannot.arg(path, *missing)};
        }
    }
    // Decoding a 12-megapixel photo whole costs far more than all the rest of making a set;
    // decoded at a reduced size with one factor for both sides, it keeps its proportions, so
    // the square cut from it shows the same part of the picture.
    if (declared.isValid()) {
        const int shorter = std::min(declared.width(), declared.height());
        if (shorter > 2 * kSetSide2x) {
            const double factor = double(kSetSide2x) / shorter;
            reader.setScaledSize(QSize(std::max(kSetSide2x, qRound(declared.width() * factor)),
                                       std::max(kSetSide2x, qRound(declared.height() * factor))));
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {{}, cannot.arg(path, reader.errorString().toLower())};
    }
    return {std::move(image), QString()};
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
