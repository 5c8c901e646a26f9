// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/tile_picture.h"

#include <utility>

namespace slydra::pictures {

TilePicture::TilePicture(QImage image) : m_image(std::move(image)) {}

std::shared_ptr<TilePicture> TilePicture::decodedOnFirstUse(QString path) {
    std::shared_ptr<TilePicture> picture(new TilePicture());
    picture->m_pendingPath = std::move(path);
    return picture;
}

const QImage& TilePicture::image() const {
    if (!m_pendingPath.isEmpty()) {
        m_image = QImage(m_pendingPath);
        m_pendingPath.clear();
    }
    return m_image;
}

}  // namespace slydra::pictures
