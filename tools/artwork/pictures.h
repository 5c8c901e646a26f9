// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <vector>

#include <QImage>
#include <QString>

namespace slydra::artwork {

// Every picture is drawn on this square and later cut into 5 x 5 tiles of
// 70 pixels; the high-resolution tiles come from the same drawing at twice
// the size.
inline constexpr int kPictureSize = 350;

struct Picture {
    QString name;                          // file stem: images/NAME.html, NAME_01.gif ...
    QString title;                         // shown to the player
    std::function<QImage(int size)> draw;  // the whole picture, size x size
};

// All pictures of the library, the built-in one ("bird") first.
const std::vector<Picture>& pictures();

}  // namespace slydra::artwork
