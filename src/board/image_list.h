// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/picture.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace slydra::board {

class Grid;

// An ordered list of pictures, counted from 1, that only grows: a load inserts a set's pictures
// in front of what was there, and every picture stays alive for the life of the list.
class ImageList {
public:
    struct ListImage {
        PictureRef Picture;
    };

    class Collection {
    public:
        // The picture becomes the entry at `position` (1 to Count() + 1); the entries from there
        // on move back by one.
        void Add(int position, std::shared_ptr<const Picture> picture);
        ListImage operator()(int k) const;
        int Count() const { return static_cast<int>(m_items.size()); }

        // See ImageList::releaseHidden.
        void releaseHidden(int keep, std::initializer_list<const Grid*> grids);

    private:
        std::vector<std::shared_ptr<const Picture>> m_items;
        // How many entries at the end have let go of their pixels already, so that each
        // release looks only at the pictures that moved back since the last.
        int m_releasedTail = 0;
    };

    Collection ListImages;

    // Only positions 1 to `kept` are ever read again, so a picture behind them that none of
    // `grids` shows can never be drawn again: it lets go of its pixels and keeps its place.
    // Without this the list would hold every set ever chosen in memory.
    void releaseHidden(std::initializer_list<const Grid*> grids, int kept = 25) {
        ListImages.releaseHidden(kept, grids);
    }
};

}  // namespace slydra::board
