// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "icon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <QGradient>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace slydra::artwork {

namespace {

// The drawing is a list of filled shapes, each with a flat colour or a
// vertical gradient, so one description feeds both the PNGs and the SVG.
struct Fill {
    QColor top;
    QColor bottom;  // the same as top for a flat fill
    // Vertical positions, in the icon's own pixels, at which the gradient reaches top and bottom.
    // A flat fill leaves both at 0 and they are not read.
    double y0 = 0;
    double y1 = 0;
};

// One filled outline. A list of these is in painting order, back to front, and both the PNG and
// the SVG writers rely on that.
struct Shape {
    QPainterPath path;
    Fill fill;
};

Fill flat(const QColor& c) {
    return {c, c};
}

// drawIcon16Colours() builds its palette from these same colours, so a colour added to the design
// needs an entry there too, or it snaps to the nearest existing one.
const QColor kOutline(40, 8, 16);
const QColor kTrayTop(150, 36, 56);
const QColor kTrayBottom(104, 18, 34);
const QColor kHole(52, 8, 18);
const QColor kSkyTop(56, 132, 222);
const QColor kSkyBottom(176, 218, 250);
const QColor kSun(255, 204, 40);
const QColor kCloud(252, 252, 255);
const QColor kFarHill(136, 200, 84);
const QColor kNearHill(44, 136, 58);
// Translucent on purpose: the bevels lie over sky, hills and cloud alike and tint whatever is
// beneath.
const QColor kLight(255, 255, 255, 110);
const QColor kShade(0, 0, 0, 70);

// The tiles' places at `size` pixels, on whole pixels: a margin of the
// tray around a 3 x 3 grid with gaps, the grid centred.
struct Layout {
    // In reading order, with index 8 the empty bottom-right slot.
    QRectF tiles[9];
    double bevel;  // width of the light and dark tile edges; none at 16
};

// Integer division rounds the tile down and the centring gives the leftover to the margin. At 32
// pixels the margin is 2 and the gap 1, so a tile is 26 / 3 = 8 and the grid starts at (32 - 24 -
// 2) / 2 = 3, with tiles at 3, 12 and 21. Below 7 pixels the tiles come out with no width.
Layout layout(int size) {
    const int margin = std::max(1, int(std::lround(size / 16.0)));
    const int gap = std::max(1, int(std::lround(size / 32.0)));
    const int tile = (size - 2 * margin - 2 * gap) / 3;
    const int start = (size - 3 * tile - 2 * gap) / 2;
    Layout out;
    for (int i = 0; i < 9; ++i) {
        out.tiles[i] =
            QRectF(start + (i % 3) * (tile + gap), start + (i / 3) * (tile + gap), tile, tile);
    }
    // Whole pixels again, to keep the edges sharp: 1 at 24 to 64 pixels, 3 at 128 and 6 at 256. At
    // 16 and 22 an edge would take up too much of the tile.
    out.bevel = size < 24 ? 0 : std::max(1.0, std::floor(size / 40.0));
    return out;
}

// The landscape on the tiles, in a unit square that covers the whole grid.
std::vector<Shape> landscape(const QRectF& area) {
    auto at = [&](double x, double y) {
        return QPointF(area.left() + x * area.width(), area.top() + y * area.height());
    };
    auto ellipse = [&](double x, double y, double rx, double ry) {
        QPainterPath path;
        path.addEllipse(at(x, y), rx * area.width(), ry * area.height());
        return path;
    };
    std::vector<Shape> shapes;
    QPainterPath sky;
    sky.addRect(area);
    // The gradient ends at 60% of the height, about where the far hills begin; below that the sky
    // keeps its bottom colour.
    shapes.push_back({sky, {kSkyTop, kSkyBottom, area.top(), area.top() + 0.6 * area.height()}});
    shapes.push_back({ellipse(0.75, 0.2, 0.13, 0.13), flat(kSun)});
    // Uniting the three ellipses gives one outline. Merely added to one path, their overlaps would
    // turn into holes under the odd-even fill rule.
    QPainterPath cloud = ellipse(0.15, 0.27, 0.1, 0.07)
                             .united(ellipse(0.26, 0.22, 0.12, 0.1))
                             .united(ellipse(0.36, 0.28, 0.09, 0.06));
    shapes.push_back({cloud, flat(kCloud)});
    // Each hill is a curved ridge closed along the bottom of the area. The near one comes later in
    // the list and covers the foot of the far one.
    QPainterPath far(at(0, 0.62));
    far.cubicTo(at(0.18, 0.42), at(0.42, 0.42), at(0.6, 0.58));
    far.cubicTo(at(0.74, 0.5), at(0.9, 0.48), at(1, 0.52));
    far.lineTo(at(1, 1));
    far.lineTo(at(0, 1));
    far.closeSubpath();
    shapes.push_back({far, flat(kFarHill)});
    QPainterPath near(at(0, 0.8));
    near.cubicTo(at(0.3, 0.64), at(0.62, 0.68), at(1, 0.8));
    near.lineTo(at(1, 1));
    near.lineTo(at(0, 1));
    near.closeSubpath();
    shapes.push_back({near, flat(kNearHill)});
    return shapes;
}

QPainterPath rect(const QRectF& r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

// Builds the whole icon for one size, back to front: rim, tray, empty slot, then the eight tiles
// with their bevels. Nothing is scaled from another size, so each gets its own whole-pixel grid.
std::vector<Shape> design(int size) {
    const Layout grid = layout(size);
    std::vector<Shape> shapes;
    // The tray: a dark rim around a maroon field.
    const double rim = std::max(1.0, size / 48.0);
    const double radius = size * 0.14;
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    shapes.push_back({outer, flat(kOutline)});
    QPainterPath inner;
    // Taking the rim off the radius keeps both corner arcs on one centre, so the rim is equally
    // wide around the corners.
    inner.addRoundedRect(QRectF(rim, rim, size - 2 * rim, size - 2 * rim), radius - rim,
                         radius - rim);
    shapes.push_back({inner, {kTrayTop, kTrayBottom, 0, double(size)}});

    // The slot where the last tile is missing, shaded along its top and left
    // as a hollow is.
    const QRectF hole = grid.tiles[8];
    shapes.push_back({rect(hole), flat(kHole)});
    if (grid.bevel > 0) {
        QPainterPath hollow =
            rect(QRectF(hole.left(), hole.top(), hole.width(), grid.bevel))
                .united(rect(QRectF(hole.left(), hole.top(), grid.bevel, hole.height())));
        shapes.push_back({hollow, flat(kShade)});
    }

    // Spans the grid from the first tile to the last, gaps included: 16 to 239 at 256 pixels. The
    // scene therefore runs on behind the gaps and lines up from tile to tile.
    const QRectF area = grid.tiles[0].united(grid.tiles[8]);
    const std::vector<Shape> scene = landscape(area);
    for (int i = 0; i < 8; ++i) {
        const QRectF t = grid.tiles[i];
        for (const Shape& s : scene) {
            // Clipping to the tile leaves the tray visible in the gaps. At 256 pixels the sun is
            // cut into two pieces, on tiles 1 and 2, and is empty on the others.
            const QPainterPath piece = s.path.intersected(rect(t));
            if (!piece.isEmpty()) {
                // The piece keeps the fill of the whole scene, so the sky's gradient continues
                // across the rows instead of starting afresh on each tile.
                shapes.push_back({piece, s.fill});
            }
        }
        if (grid.bevel > 0) {
            const double b = grid.bevel;
            const QPainterPath lit = rect(QRectF(t.left(), t.top(), t.width(), b))
                                         .united(rect(QRectF(t.left(), t.top(), b, t.height())));
            // Starts one bevel width in from the left and the top, so the two translucent edges
            // never overlap and no corner is tinted twice.
            const QPainterPath shaded =
                rect(QRectF(t.left() + b, t.bottom() - b, t.width() - b, b))
                    .united(rect(QRectF(t.right() - b, t.top() + b, b, t.height() - b)));
            shapes.push_back({lit, flat(kLight)});
            shapes.push_back({shaded, flat(kShade)});
        }
    }
    return shapes;
}

QBrush brush(const Fill& fill) {
    if (fill.top == fill.bottom) {
        return fill.top;
    }
    QLinearGradient g(0, fill.y0, 0, fill.y1);
    g.setColorAt(0, fill.top);
    g.setColorAt(1, fill.bottom);
    return g;
}

// Two decimals at most, without trailing zeros: 5.3333 becomes 5.33 and an alpha of 110 / 255
// becomes 0.43. The decimal sign is a point in every locale, as SVG needs.
QString number(double v) {
    return QString::number(std::round(v * 100) / 100, 'g', 8);
}

// Drops the alpha, which opacity() writes as an attribute of its own.
QString svgColour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Qt stores a cubic curve as one curve element followed by two data elements. The first gets the C
// and the others only a space, giving "C1 2 3 4 5 6". One closing Z is enough, since filling
// closes any open subpath by itself.
QString svgPath(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QLatin1Char('M');
        } else if (e.isLineTo()) {
            d += QLatin1Char('L');
        } else if (e.isCurveTo()) {
            d += QLatin1Char('C');
        } else {
            d += QLatin1Char(' ');
        }
        d += number(e.x) + QLatin1Char(' ') + number(e.y);
    }
    return d + QLatin1Char('Z');
}

QString opacity(const char* attribute, const QColor& c) {
    if (c.alpha() == 255) {
        return {};
    }
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), number(c.alphaF()));
}

// User-space units make y0 and y1 canvas positions, as in brush(); relative to each shape's box,
// every tile would show the full gradient. No alpha is written, so both colours must be opaque.
QString gradient(const QString& id, const Fill& fill) {
    return QStringLiteral(
               "<linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
               "y1=\"%2\" x2=\"0\" y2=\"%3\"><stop offset=\"0\" stop-color=\"%4\"/>"
               "<stop offset=\"1\" stop-color=\"%5\"/></linearGradient>\n")
        .arg(id, number(fill.y0), number(fill.y1), svgColour(fill.top), svgColour(fill.bottom));
}

}  // namespace

QImage drawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded corners is never
    // painted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape& s : design(size)) {
        p.fillPath(s.path, brush(s.fill));
    }
    return img;
}

QImage drawIcon16Colours() {
    // The design's own colours, its highlight and shade over each of them
    // where they fall, and a middle sky for the gradient: 15 in all.
    const auto over = [](const QColor& under, const QColor& top) {
        // Ordinary alpha blending, rounded down: the highlight over the top sky colour turns red
        // 56 into 141.
        const double a = top.alphaF();
        return qRgb(int(under.red() * (1 - a) + top.red() * a),
                    int(under.green() * (1 - a) + top.green() * a),
                    int(under.blue() * (1 - a) + top.blue() * a));
    };
    const QColor midSky((kSkyTop.red() + kSkyBottom.red()) / 2,
                        (kSkyTop.green() + kSkyBottom.green()) / 2,
                        (kSkyTop.blue() + kSkyBottom.blue()) / 2);
    const QList<QRgb> palette = {kOutline.rgb(),
                                 kTrayTop.rgb(),
                                 kTrayBottom.rgb(),
                                 kHole.rgb(),
                                 kSkyTop.rgb(),
                                 midSky.rgb(),
                                 kSkyBottom.rgb(),
                                 kSun.rgb(),
                                 kCloud.rgb(),
                                 kFarHill.rgb(),
                                 kNearHill.rgb(),
                                 over(kSkyTop, kLight),
                                 over(kNearHill, kShade),
                                 over(kFarHill, kShade),
                                 over(kSkyBottom, kShade)};
    QImage indexed(32, 32, QImage::Format_Indexed8);
    QList<QRgb> table = palette;
    // The tray's rounded corners are transparent: the last entry.
    table.append(qRgba(0, 0, 0, 0));
    indexed.setColorTable(table);
    // Undoes the premultiplied alpha, so that half-covered edge pixels are compared by their own
    // colour and not a darkened one.
    const QImage straight = drawIcon(32).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = straight.pixel(x, y);
            // The palette has no partial transparency: pixels less than half opaque take the last
            // entry, at index palette.size(), and the rest become solid.
            if (qAlpha(c) < 128) {
                indexed.setPixel(x, y, uint(palette.size()));
                continue;
            }
            int best = 0;
            int bestDist = INT_MAX;
            for (int i = 0; i < palette.size(); ++i) {
                const int dr = qRed(c) - qRed(palette[i]);
                const int dg = qGreen(c) - qGreen(palette[i]);
                const int db = qBlue(c) - qBlue(palette[i]);
                // Squared distance with green weighted most and blue least. It is at most 9 * 255
                // * 255 = 585225, well within an int, and on a tie the earlier entry wins.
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

QString iconSvg() {
    constexpr int kCanvas = 256;
    QString defs;
    QString body;
    QHash<QString, QString> gradientIds;  // the tiles share the sky's gradient
    for (const Shape& s : design(kCanvas)) {
        QString fill;
        if (s.fill.top == s.fill.bottom) {
            fill = QStringLiteral("fill=\"%1\"%2")
                       .arg(svgColour(s.fill.top), opacity("fill-opacity", s.fill.top));
        } else {
            // Keyed by the text that would be written, so fills that print alike share one
            // definition: the tray becomes g0 and the sky, on whichever tile it appears, g1.
            const QString key = QStringLiteral("%1 %2 %3 %4")
                                    .arg(svgColour(s.fill.top), svgColour(s.fill.bottom),
                                         number(s.fill.y0), number(s.fill.y1));
            if (!gradientIds.contains(key)) {
                gradientIds.insert(key, QStringLiteral("g%1").arg(gradientIds.size()));
                defs += gradient(gradientIds.value(key), s.fill);
            }
            fill = QStringLiteral("fill=\"url(#%1)\"").arg(gradientIds.value(key));
        }
        // SVG fills by the nonzero rule unless told otherwise, while a QPainterPath starts out as
        // odd-even, so that rule must be spelled out.
        if (s.path.fillRule() == Qt::OddEvenFill) {
            fill += QStringLiteral(" fill-rule=\"evenodd\"");
        }
        body += QStringLiteral("<path %1 d=\"%2\"/>\n").arg(fill, svgPath(s.path));
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
               "width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
               "<title>Slydra</title>\n"
               "<defs>\n%2</defs>\n%3</svg>\n")
        .arg(QString::number(kCanvas), defs, body);
}

}  // namespace slydra::artwork
