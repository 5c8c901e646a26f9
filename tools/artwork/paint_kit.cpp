// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paint_kit.h"

#include <cmath>
#include <numbers>

#include <QPolygonF>

namespace slydra::artwork {

// Builds outlined shapes for the pictures on top of QPainter. The box and tapered functions only
// return paths; leaf and cloud build their own path and paint it through fillOutlined, while
// blossom paints its ellipses directly. Leaf and blossom move and turn the coordinates and restore
// the painter afterwards. Cloud and fillOutlined leave their pen and brush set on it, so the next
// drawing has to choose its own.
QPainterPath box(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// Samples the centre line at 49 values of t and steps half the width to both sides. One side is
// appended and the other prepended, so left followed by right runs round the outline in one
// direction. Going from 34 to 12 wide, the half width at t = 0.5 is 11.5.
QPainterPath tapered(const QPainterPath& centre, double w0, double w1) {
    constexpr int kSteps = 48;
    QPolygonF left;
    QPolygonF right;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const QPointF pt = centre.pointAtPercent(t);
        // angleAtPercent is counter-clockwise in degrees with y up.
        const double a = centre.angleAtPercent(t) * std::numbers::pi / 180.0;
        // On screen, with y down, the line runs along (cos a, -sin a), and this is the unit vector
        // across it. For a line going right, a is 0 and the normal is (0, -1), straight up.
        const QPointF normal(-std::sin(a), -std::cos(a));
        const double half = (w0 + (w1 - w0) * t) / 2.0;
        left << pt + normal * half;
        right.prepend(pt - normal * half);
    }
    QPainterPath out;
    out.addPolygon(left + right);
    out.closeSubpath();
    const QPointF start = centre.pointAtPercent(0);
    const QPointF end = centre.pointAtPercent(1);
    out.addEllipse(start, w0 / 2, w0 / 2);
    out.addEllipse(end, w1 / 2, w1 / 2);
    // Overlapping parts must merge, not cancel out as they would under the
    // default odd-even rule.
    out.setFillRule(Qt::WindingFill);
    return out.simplified();
}

void fillOutlined(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QColor& line,
                  double lineWidth) {
    p.setBrush(fill);
    p.setPen(QPen(line, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shape);
}

QLinearGradient vertical(double y0, const QColor& top, double y1, const QColor& bottom) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void leaf(QPainter& p, QPointF base, double angleDeg, double length, const QColor& colour) {
    p.save();
    p.translate(base);
    p.rotate(angleDeg);
    const double w = length * 0.36;
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.cubicTo(length * 0.25, -w, length * 0.7, -w * 0.9, length, 0);
    shape.cubicTo(length * 0.7, w * 0.9, length * 0.25, w, 0, 0);
    QLinearGradient g(0, -w, 0, w);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(120));
    fillOutlined(p, shape, g, colour.darker(210), 1.0);
    p.setPen(QPen(colour.darker(160), 0.9));
    p.drawLine(QPointF(length * 0.05, 0), QPointF(length * 0.85, 0));
    p.restore();
}

void cloud(QPainter& p, QPointF base, double width, const QColor& colour) {
    const double r = width / 4.0;
    QPainterPath puff;
    puff.addEllipse(QPointF(base.x() - width * 0.28, base.y() - r * 0.7), r * 0.9, r * 0.75);
    puff.addEllipse(QPointF(base.x() - width * 0.05, base.y() - r * 1.15), r * 1.15, r * 1.05);
    puff.addEllipse(QPointF(base.x() + width * 0.22, base.y() - r * 0.85), r * 0.95, r * 0.85);
    puff.addRoundedRect(QRectF(base.x() - width * 0.45, base.y() - r * 0.8, width * 0.9, r * 0.8),
                        r * 0.4, r * 0.4);
    puff.setFillRule(Qt::WindingFill);
    puff = puff.simplified();
    // The tallest puff is centred 1.15 r above the base with a half height of 1.05 r, so the
    // gradient starts at its top, 2.2 r up.
    QLinearGradient g = vertical(base.y() - r * 2.2, colour, base.y(), colour.darker(112));
    fillOutlined(p, puff, g, colour.darker(125), 1.0);
}

void blossom(QPainter& p, QPointF centre, double radius, const QColor& petal, const QColor& heart) {
    p.save();
    p.translate(centre);
    for (int i = 0; i < 5; ++i) {
        p.save();
        // Petals lie along the x axis and are turned 72 degrees apart; the -90 points the first
        // one up.
        p.rotate(i * 72.0 - 90.0);
        QRadialGradient g(QPointF(radius * 0.55, 0), radius * 0.6);
        g.setColorAt(0, petal.lighter(115));
        g.setColorAt(1, petal);
        p.setBrush(g);
        p.setPen(QPen(petal.darker(140), 0.8));
        p.drawEllipse(QPointF(radius * 0.55, 0), radius * 0.5, radius * 0.38);
        p.restore();
    }
    p.setBrush(heart);
    p.setPen(QPen(heart.darker(150), 0.8));
    p.drawEllipse(QPointF(0, 0), radius * 0.25, radius * 0.25);
    p.restore();
}

}  // namespace slydra::artwork
