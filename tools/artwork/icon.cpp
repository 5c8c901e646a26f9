// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "icon.h"

#include <climits>

#include <QPainter>
#include <QPainterPath>

namespace slydra::artwork {

namespace {

QPainterPath disc(QPointF c, double r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

}  // namespace

QImage drawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Designed on a 32-unit grid so every size shows the same shapes.
    p.scale(size / 32.0, size / 32.0);
    const QColor outline(40, 8, 16);
    const double line = 1.0;

    QLinearGradient field(0, 0, 0, 32);
    field.setColorAt(0, QColor(150, 36, 56));
    field.setColorAt(1, QColor(110, 20, 36));
    p.setPen(QPen(outline, line));
    p.setBrush(field);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

    // Four discs chasing each other round the centre: each one lies over the
    // one before it, and the last tucks under the first.
    const double r = 8.0;
    const QPointF centres[] = {{10.5, 10.5}, {21.5, 10.5}, {21.5, 21.5}, {10.5, 21.5}};
    const QColor colours[] = {QColor(226, 36, 40), QColor(255, 210, 30), QColor(40, 170, 60),
                              QColor(36, 100, 214)};
    for (int i = 0; i < 4; ++i) {
        QPainterPath shape = disc(centres[i], r);
        if (i == 3) {
            shape = shape.subtracted(disc(centres[0], r + line / 2));
        }
        QRadialGradient g(centres[i] - QPointF(2.5, 2.5), r * 1.4);
        g.setColorAt(0, colours[i].lighter(135));
        g.setColorAt(1, colours[i]);
        p.setPen(QPen(outline, line));
        p.setBrush(g);
        p.drawPath(shape);
    }
    // Redraw the first disc's rim where the last one tucks under it.
    p.save();
    p.setClipPath(disc(centres[3], r + line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(disc(centres[0], r));
    p.restore();

    p.setPen(QPen(outline, line));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11.5, 11.5, 9, 9));
    return img;
}

QImage drawIcon16Colours() {
    // Hand-picked: the design's flat colours, their highlights and the
    // darker edge blends that antialiasing produces against the outline.
    const QList<QRgb> palette = {
        qRgb(40, 8, 16),     qRgb(128, 28, 46),  qRgb(90, 20, 30),    qRgb(226, 36, 40),
        qRgb(250, 110, 100), qRgb(255, 210, 30), qRgb(255, 240, 130), qRgb(40, 170, 60),
        qRgb(120, 220, 120), qRgb(36, 100, 214), qRgb(120, 160, 250), qRgb(255, 255, 255),
        qRgb(150, 130, 130), qRgb(140, 110, 20), qRgb(20, 60, 120),   qRgb(0, 0, 0)};
    QImage full = drawIcon(32);
    // The rounded corners are transparent; index 15 stays reserved for them.
    QImage indexed(32, 32, QImage::Format_Indexed8);
    QList<QRgb> table = palette;
    table[15] = qRgba(0, 0, 0, 0);
    indexed.setColorTable(table);
    const QImage straight = full.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = straight.pixel(x, y);
            if (qAlpha(c) < 128) {
                indexed.setPixel(x, y, 15);
                continue;
            }
            int best = 0;
            int bestDist = INT_MAX;
            for (int i = 0; i < 15; ++i) {
                const int dr = qRed(c) - qRed(palette[i]);
                const int dg = qGreen(c) - qGreen(palette[i]);
                const int db = qBlue(c) - qBlue(palette[i]);
                const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            indexed.setPixel(x, y, uint(best));
        }
    }
    return indexed;
}

}  // namespace slydra::artwork
