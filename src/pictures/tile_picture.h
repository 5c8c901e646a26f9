#pragma once

#include "board/picture.h"

#include <QImage>

namespace slydra::pictures {

// One tile of a picture set as it was decoded from its file. The tile keeps the image exactly as
// the file holds it: neither its size nor its colours are adjusted, and the view draws it.
class TilePicture : public board::Picture {
public:
    explicit TilePicture(QImage image);

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

}  // namespace slydra::pictures
