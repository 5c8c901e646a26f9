// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small drawing helpers shared by the pictures: shapes that QPainter has no
// primitive for (tapered strokes, leaves, clouds) and a seeded random source
// so every run draws exactly the same picture and regenerated files diff
// clean in git.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRandomGenerator>

namespace slydra::artwork {

// A filled outline around `centre` whose width goes from w0 at the start to
// w1 at the end, with round ends: branches, trunks, stems.
QPainterPath tapered(const QPainterPath& centre, double w0, double w1);

// A rectangle as a path, for fillOutlined: walls, doors, lanterns.
QPainterPath box(const QRectF& rect);

// Fills `shape` with `fill` and strokes it in a darker shade of `fill`.
void fillOutlined(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QColor& line,
                  double lineWidth = 1.5);

// A vertical linear gradient brush from top colour to bottom colour.
QLinearGradient vertical(double y0, const QColor& top, double y1, const QColor& bottom);

// A pointed leaf with a midrib, its base at `base`, pointing at `angleDeg`
// (0 = right, 90 = down, as on screen).
void leaf(QPainter& p, QPointF base, double angleDeg, double length, const QColor& colour);

// A fluffy cloud of overlapping discs, `width` wide, its flat base at `base`.
void cloud(QPainter& p, QPointF base, double width, const QColor& colour = QColor(255, 255, 255));

// A five-petal blossom.
void blossom(QPainter& p, QPointF centre, double radius, const QColor& petal, const QColor& heart);

// Deterministic randomness: each picture seeds its own generator.
class Dice {
public:
    explicit Dice(quint32 seed) : gen_(seed) {}
    double uniform(double lo, double hi) { return lo + (hi - lo) * gen_.generateDouble(); }
    int pick(int n) { return int(gen_.bounded(n)); }

private:
    QRandomGenerator gen_;
};

}  // namespace slydra::artwork
