// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/tile_picture.h"

#include <utility>

namespace slydra::pictures {

QSize logicalSizeOf(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

TilePicture::TilePicture(QImage image, QSize logicalSize)
    : m_image(std::move(image)),
      m_logicalSize(logicalSize.isValid() ? logicalSize : logicalSizeOf(m_image)) {}

std::shared_ptr<TilePicture> TilePicture::decodedOnFirstUse(QString path, QString sharperPath) {
    std::shared_ptr<TilePicture> picture(new TilePicture());
    picture->m_pendingPath = std::move(path);
    picture->m_pendingSharperPath = std::move(sharperPath);
    return picture;
}

const QImage& TilePicture::image() const {
    if (!m_pendingPath.isEmpty()) {
        if (!m_pendingSharperPath.isEmpty()) {
            m_image = QImage(m_pendingSharperPath);
            m_image.setDevicePixelRatio(2);
        }
        // A sharper picture that is missing or unreadable leaves the ordinary one to be shown.
        if (m_image.isNull()) {
            m_image = QImage(m_pendingPath);
        }
        m_logicalSize = logicalSizeOf(m_image);
        m_pendingPath.clear();
        m_pendingSharperPath.clear();
    }
    return m_image;
}

void TilePicture::releasePixels() const {
    // A picture still waiting to be decoded holds no pixels to let go of.
    m_image = QImage();
}

QSize TilePicture::logicalSize() const {
    (void)image();
    return m_logicalSize;
}

}  // namespace slydra::pictures
