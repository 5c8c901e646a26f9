// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/picture.h"

#include <memory>
#include <vector>

namespace slydra::board {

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

    private:
        std::vector<std::shared_ptr<const Picture>> m_items;
    };

    Collection ListImages;
};

}  // namespace slydra::board
