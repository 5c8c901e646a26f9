// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QImage>
#include <QString>

namespace slydra::gif {

// Writes `image` as a single-frame GIF at `path`.
//
// The palette is computed for this image alone (up to 256 colours), so a
// picture tile keeps its own hues instead of being forced into a web palette.
// GIF has only 1-bit transparency and our tiles are opaque, so any alpha is
// composited onto white before quantising.
//
// The file appears at `path` only when it is complete: a failure never leaves
// a partial or stale temporary file behind.
//
// Thorough spends the quantiser's time on the finest palette, for artwork made once. Quick
// gives a palette only a little less exact (about half a level per channel on average) at a
// tenth of the time, on the calling thread alone, so that many small pictures can be written side
// by side on threads of their own.
enum class Effort { Thorough, Quick };

// Returns std::nullopt on success, otherwise a message for the user.
[[nodiscard]] std::optional<QString> writeGif(const QImage& image, const QString& path,
                                              Effort effort = Effort::Thorough);

// The alpha compositing writeGif applies, exposed so callers and tests can
// predict what a translucent pixel turns into: an opaque RGB32 image.
[[nodiscard]] QImage flattenOnWhite(const QImage& image);

}  // namespace slydra::gif
