// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>

namespace slydra::artwork {

// The window and desktop icon, drawn from vectors at `size` x `size` pixels
// in full colour.
QImage drawIcon(int size);

// The 32 x 32 icon reduced to a fixed palette of at most 16 colours, for
// old-style 16-colour icon slots and as the game's window icon.
QImage drawIcon16Colours();

}  // namespace slydra::artwork
