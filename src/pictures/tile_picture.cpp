#include "pictures/tile_picture.h"

#include <utility>

namespace slydra::pictures {

TilePicture::TilePicture(QImage image) : m_image(std::move(image)) {}

}  // namespace slydra::pictures
