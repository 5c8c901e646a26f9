// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/image_list.h"

#include <stdexcept>
#include <string>

namespace slydra::board {

void ImageList::Collection::Add(int position, std::shared_ptr<const Picture> picture) {
    if (position < 1 || position > Count() + 1) {
        throw std::out_of_range("image list position " + std::to_string(position) +
                                " is outside 1.." + std::to_string(Count() + 1));
    }
    m_items.insert(m_items.begin() + (position - 1), std::move(picture));
}

ImageList::ListImage ImageList::Collection::operator()(int k) const {
    if (k < 1 || k > Count()) {
        throw std::out_of_range("image list has no picture " + std::to_string(k));
    }
    return {m_items[static_cast<std::size_t>(k - 1)].get()};
}

}  // namespace slydra::board
