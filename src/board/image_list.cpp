// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/image_list.h"

#include "board/grid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace slydra::board {

void ImageList::Collection::Add(int position, std::shared_ptr<const Picture> picture) {
    if (position < 1 || position > Count() + 1) {
        throw std::out_of_range("image list position " + std::to_string(position) +
                                " is outside 1.." + std::to_string(Count() + 1));
    }
    // Whatever stood at or behind the new picture stays behind it; the released tail can only
    // shrink to what lies behind it.
    m_releasedTail = std::min(m_releasedTail, Count() - (position - 1));
    m_items.insert(m_items.begin() + (position - 1), std::move(picture));
}

void ImageList::Collection::releaseHidden(int keep, std::initializer_list<const Grid*> grids) {
    const auto shown = [&](PictureRef picture) {
        for (const Grid* grid : grids) {
            for (int r = 0; r < Grid::kRows; ++r) {
                for (int c = 0; c < Grid::kCols; ++c) {
                    if (grid->cell(r, c).picture == picture) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    const int first = std::max(keep, 0);
    const int end = Count() - m_releasedTail;
    int stillShown = first;  // one past the last entry that a grid still shows
    for (int i = first; i < end; ++i) {
        const Picture* picture = m_items[static_cast<std::size_t>(i)].get();
        if (shown(picture)) {
            stillShown = i + 1;
        } else {
            picture->releasePixels();
        }
    }
    m_releasedTail = std::max(m_releasedTail, Count() - stillShown);
}

ImageList::ListImage ImageList::Collection::operator()(int k) const {
    if (k < 1 || k > Count()) {
        throw std::out_of_range("image list has no picture " + std::to_string(k));
    }
    return {m_items[static_cast<std::size_t>(k - 1)].get()};
}

}  // namespace slydra::board
