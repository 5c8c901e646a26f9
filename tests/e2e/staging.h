// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QString>

#include <vector>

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

// The program staged in `folder` with a copy of the library the game ships with: the copy's
// path, or an empty string.
QString stageShippedGame(const QString& folder);

// The program staged in `folder` with a fixture library whose only set, the bird, is fixture set
// `set`'s flat tiles: the copy's path, or an empty string with the test failed.
QString stageFlatBirdGame(const QString& folder, int set);

// The colours of fixture set `set`'s flat tiles, tile 1 first, to read a board by.
std::vector<QColor> flatTileColours(int set);

}  // namespace slydra::e2e
