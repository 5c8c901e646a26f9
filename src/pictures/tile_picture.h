// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/picture.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace slydra::pictures {

// One tile of a picture set as it was decoded from its file, for the view to draw.
//
// image() holds the pixels at the finest resolution read, with its device pixel ratio set: 1 for
// a 70-pixel tile, 2 for a high-resolution NAME_NN@2x tile (140 pixels for the same 70 points). A
// view scales it to the cell's size in device pixels (the cell's logical size times the screen's
// ratio) and draws it at that ratio. width() and height() are the picture's logical size.
class TilePicture : public board::Picture {
public:
    // `logicalSize` defaults to the image's size at its own device pixel ratio.
    explicit TilePicture(QImage image, QSize logicalSize = QSize());

    // A picture that is decoded from `path` when it is first looked at. For the built-in
    // fallback set: it is loaded at every start-up but only shown when the library's own tiles
    // are missing, and decoding it up front cost a tenth of the start-up. A non-empty
    // `sharperPath` names the same picture at twice the resolution, taken when it decodes.
    static std::shared_ptr<TilePicture> decodedOnFirstUse(QString path,
                                                          QString sharperPath = QString());

    int width() const override { return logicalSize().width(); }
    int height() const override { return logicalSize().height(); }
    const QImage& image() const;
    // The picture can never be shown again: its pixels go, its size stays.
    void releasePixels() const override;
    // The bytes of pixels the picture holds now, without decoding anything.
    qsizetype heldBytes() const { return m_image.sizeInBytes(); }

private:
    TilePicture() = default;
    QSize logicalSize() const;

    mutable QImage m_image;
    mutable QSize m_logicalSize;
    mutable QString m_pendingPath;
    mutable QString m_pendingSharperPath;
};

// The image's size in logical pixels, at its own device pixel ratio.
QSize logicalSizeOf(const QImage& image);

}  // namespace slydra::pictures
