// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

namespace slydra::pictures {

// What a GIF file's block structure says, found without decoding a pixel. Qt's GIF decoder
// quietly returns the decoded part of a file that is cut short and sizes a picture by its first
// frame alone, so the library walks the blocks itself to refuse both before decoding.
struct GifShape {
    enum class Verdict {
        Complete,  // every block is whole and the trailer is reached
        NotGif,    // no GIF signature
        CutShort,  // the data ends inside a block or before the trailer
        Malformed  // a block that no GIF holds
    };

    Verdict verdict = Verdict::NotGif;
    QSize screen;         // the logical screen the header declares
    QList<QSize> frames;  // each image descriptor's size, in file order
};

GifShape readGifShape(const QByteArray& data);

}  // namespace slydra::pictures
