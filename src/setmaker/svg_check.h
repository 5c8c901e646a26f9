// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace slydra::makeset {

// The most an SVG drawing may hold as text, after unpacking if it came packed (.svgz).
inline constexpr qsizetype kMaxSvgBytes = 16 * 1024 * 1024;

// An SVG drawing that is safe to draw, or why it is not.
struct SvgCheck {
    QByteArray document;  // the drawing as plain text, unpacked if it came packed
    QString refusal;      // a phrase such as "it is an SVG drawing that refers to ..."

    explicit operator bool() const { return refusal.isEmpty(); }
};

// Checks the SVG file `bytes`, plain or packed with gzip. Qt's SVG reader opens any file an
// `<image>` names, a FIFO too, where it waits for ever; so a drawing is drawn only when it holds
// everything it shows: references within itself ("#id") and pictures carried along as `data:`
// URIs, which must not be SVG drawings themselves and together may not declare more pixels than
// a picture may. Style sheets may not import others. Text beyond kMaxSvgBytes is refused.
SvgCheck checkSvg(const QByteArray& bytes);

}  // namespace slydra::makeset
