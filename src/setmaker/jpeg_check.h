// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace slydra::makeset {

// A progressive JPEG is sent in scans, each refining the whole picture; encoders write about
// ten. Every scan costs a pass over the whole picture, so a file that repeats one scan for ever
// costs time without end for a few bytes each: more scans than this are refused.
inline constexpr int kMaxJpegScans = 100;

// A JPEG picture decoded, or why there is none.
struct JpegRead {
    QImage image;
    QString error;  // a phrase such as "it is a damaged JPEG picture (...)"
};

// Decodes the JPEG read from `device` with libjpeg, in one pass that is also its check. Qt's
// reader paints what is missing grey and calls the picture read; this one refuses a picture
// whose data ends before the picture does, whose data the decoder finds corrupt anywhere (its
// warnings count as damage, extra bytes before a marker excepted), or whose scans are more than
// kMaxJpegScans. With `scaledTo` valid the picture comes at that size, decoded at the smallest
// of 1/2, 1/4 and 1/8 that is no smaller and scaled smoothly the rest of the way; the picture is
// as stored, before any turn its EXIF data asks for.
JpegRead readJpeg(QIODevice& device, QSize scaledTo = {});

}  // namespace slydra::makeset
