// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace slydra::makeset {

// Why the JPEG file at `path` does not hold the whole picture its header declares, or nothing
// when it does. Qt's reader paints what is missing grey and calls the picture read; this reads
// the data through once, at an eighth of its size, and listens for the decoder's complaint that
// it ran out. A file that cannot be opened is left for the picture reader to report.
std::optional<QString> jpegDataMissing(const QString& path);

}  // namespace slydra::makeset
