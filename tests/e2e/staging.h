// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace slydra::e2e {

// The game finds its picture library beside its own program file and has no switches, so a test
// that wants a library of its own copies the program into a folder of its own.
// Returns the copy's path, or an empty string. The set maker's program, which the game runs for
// pictures dropped on it, goes beside it, as installed.
QString stageProgram(const QString& folder);

// Copies the picture library folder `from` to `to`, files and subfolders.
bool copyTree(const QString& from, const QString& to);

// The picture library the game ships with, in the source tree.
QString shippedImages();

}  // namespace slydra::e2e
