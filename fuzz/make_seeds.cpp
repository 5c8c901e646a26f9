// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-fuzz-seeds DIR
//
// Writes the picture fuzzer's starting points into DIR: one small drawing of ours saved in each
// of the formats and flavours a player's picture may come in, so the fuzzer begins inside every
// decoder rather than having to discover each header by chance.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include "setmaker/gif_writer.h"

namespace {

// A sun over a hill on a sky, with a see-through corner: colours, edges and alpha.
QImage drawing(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(80, 150, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 40));
    p.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.15,
                  size.height() * 0.15);
    QPainterPath hill(QPointF(0, size.height() * 0.7));
    hill.quadTo(size.width() * 0.5, size.height() * 0.4, size.width(), size.height() * 0.7);
    hill.lineTo(size.width(), size.height());
    hill.lineTo(0, size.height());
    p.setBrush(QColor(60, 150, 60));
    p.drawPath(hill);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(0, 0, size.width() * 0.2, size.height() * 0.2));
    return image;
}

bool save(const QImage& image, const QDir& dir, const QString& name, const char* format,
          bool progressive = false) {
    QImageWriter writer(dir.filePath(name), format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        std::fprintf(stderr, "slydra-fuzz-seeds: %s: %s\n", qPrintable(name),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: slydra-fuzz-seeds DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "slydra-fuzz-seeds: cannot create %s\n", argv[1]);
        return 1;
    }
    const QImage wide = drawing(QSize(96, 72));
    const QImage opaque = wide.convertToFormat(QImage::Format_RGB32);
    bool ok =
        save(wide, dir, QStringLiteral("wide.png"), "png") &&
        save(wide.convertToFormat(QImage::Format_RGBA64), dir, QStringLiteral("deep.png"), "png") &&
        save(opaque.convertToFormat(QImage::Format_Indexed8), dir, QStringLiteral("indexed.png"),
             "png") &&
        save(opaque, dir, QStringLiteral("photo.jpg"), "jpeg") &&
        save(opaque, dir, QStringLiteral("progressive.jpg"), "jpeg", true) &&
        save(opaque.convertToFormat(QImage::Format_Grayscale8), dir, QStringLiteral("grey.jpg"),
             "jpeg") &&
        save(opaque, dir, QStringLiteral("picture.bmp"), "bmp") &&
        save(opaque, dir, QStringLiteral("picture.ppm"), "ppm") &&
        save(drawing(QSize(72, 90)), dir, QStringLiteral("tall.png"), "png") &&
        save(drawing(QSize(12, 8)), dir, QStringLiteral("tiny.png"), "png");
    if (ok) {
        if (auto error =
                slydra::gif::writeGif(opaque, dir.filePath(QStringLiteral("picture.gif")))) {
            std::fprintf(stderr, "slydra-fuzz-seeds: %s\n", qPrintable(*error));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
