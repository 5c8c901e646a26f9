// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The picture fuzzer's first byte names the file's suffix, which Qt's reader tries first: a TGA
// has no signature, and an SVG drawing's own reader is reached by its suffix as a player's
// "drawing.svg" reaches it. The rest of the input is the file.

#include <array>
#include <cstddef>
#include <cstdint>

namespace slydra::fuzz {

inline constexpr std::array<const char*, 16> kPictureSuffixes = {
    "",     "jpg", "png", "gif", "bmp", "svg", "svgz", "tif",
    "webp", "tga", "ppm", "pgm", "pbm", "ico", "xpm",  "xbm",
};

inline const char* suffixFor(std::uint8_t first) {
    return kPictureSuffixes[first % kPictureSuffixes.size()];
}

// The byte that names `suffix`, for the seeds.
inline char byteFor(const char* suffix) {
    for (std::size_t i = 0; i < kPictureSuffixes.size(); ++i) {
        const char* known = kPictureSuffixes[i];
        std::size_t k = 0;
        while (known[k] != '\0' && known[k] == suffix[k]) {
            ++k;
        }
        if (known[k] == '\0' && suffix[k] == '\0') {
            return static_cast<char>(i);
        }
    }
    return 0;
}

}  // namespace slydra::fuzz
