// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the rooms of the set maker share about a set's files and their names.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>

namespace slydra::makeset {

// lstat(), so a dangling symlink counts as present: it occupies the name all the same.
std::optional<mode_t> entryMode(const QString& path);

bool present(const QString& path);

// The tiles of one set, the 70-pixel ones and those for screens of twice the density.
QStringList tileFiles(const QString& name);

// All files of one set, page first.
QStringList setFiles(const QString& name);

}  // namespace slydra::makeset
