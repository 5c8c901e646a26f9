// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/picture.h"

#include <QImage>
#include <QString>

#include <memory>

namespace slydra::pictures {

// One tile of a picture set as it was decoded from its file. The tile keeps the image exactly as
// the file holds it: neither its size nor its colours are adjusted, and the view draws it.
class TilePicture : public board::Picture {
public:
    explicit TilePicture(QImage image);

    // A picture that is decoded from `path` when it is first looked at. For the built-in
    // fallback set: it is loaded at every start-up but only shown when the library's own tiles
    // are missing, and decoding it up front cost a tenth of the start-up.
    static std::shared_ptr<TilePicture> decodedOnFirstUse(QString path);

    int width() const override { return image().width(); }
    int height() const override { return image().height(); }
    const QImage& image() const;

private:
    TilePicture() = default;

    mutable QImage m_image;
    mutable QString m_pendingPath;
};

}  // namespace slydra::pictures
