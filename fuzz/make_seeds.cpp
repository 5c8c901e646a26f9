// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-fuzz-seeds DIR
//
// Writes the picture fuzzer's starting points into DIR: one small drawing of ours saved in each
// of the formats and flavours a player's picture may come in, SVG drawings and a progressive
// JPEG with repeated scans among them, so the fuzzer begins inside every decoder rather than
// having to discover each header by chance. Each seed's first byte names its suffix.

#include <cstdio>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <zlib.h>

#include "picture_suffixes.h"
#include "setmaker/gif_writer.h"
#include "support/picture_bytes.h"

using slydra::test::gzipped;
using slydra::test::lastScanRepeated;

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

// Writes a seed: the byte that names the suffix (picture_suffixes.h), then the file.
bool writeSeed(const QDir& dir, const QString& name, const char* suffix, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    const QByteArray seed = slydra::fuzz::byteFor(suffix) + bytes;
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size()) {
        std::fprintf(stderr, "slydra-fuzz-seeds: cannot write %s\n", qPrintable(name));
        return false;
    }
    return true;
}

QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QString error;
    const QByteArray bytes = slydra::test::encodedPicture(image, format, progressive, &error);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "slydra-fuzz-seeds: %s: %s\n", format, qPrintable(error));
    }
    return bytes;
}

bool save(const QImage& image, const QDir& dir, const QString& name, const char* format,
          bool progressive = false) {
    return writeSeed(dir, name, qPrintable(QFileInfo(name).suffix()),
                     encoded(image, format, progressive));
}

// An uncompressed TGA with the footer of version 2.0, which Qt's reader asks for.
QByteArray tgaOf(const QImage& image) {
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(image.width() & 0xFF);
    tga[13] = char(image.width() >> 8);
    tga[14] = char(image.height() & 0xFF);
    tga[15] = char(image.height() >> 8);
    tga[16] = 24;
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            tga.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        }
    }
    return tga + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// SVG drawings of what the drawing reader follows within a drawing: gradients that inherit,
// shapes used again, styles, and a picture carried as a data: URI.
QByteArray svgDrawing(const QImage& carried) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"96\" height=\"72\" viewBox=\"0 0 96 72\"><style>.hill { fill: url(#g); "
           "}</style><defs><linearGradient id=\"s\"><stop offset=\"0\" stop-color=\"#5096e6\"/>"
           "<stop offset=\"1\" stop-color=\"#fff\"/></linearGradient><linearGradient id=\"g\" "
           "xlink:href=\"#s\" gradientTransform=\"rotate(90)\"/><circle id=\"sun\" r=\"10\" "
           "fill=\"#ffd228\"/></defs><rect width=\"96\" height=\"72\" fill=\"url(#s)\"/><use "
           "xlink:href=\"#sun\" x=\"67\" y=\"22\"/><path class=\"hill\" d=\"M0 50 Q48 29 96 50 V72 "
           "H0 Z\"/><image x=\"4\" y=\"4\" width=\"16\" height=\"12\" "
           "xlink:href=\"data:image/png;base64," +
           encoded(carried, "png").toBase64() + "\"/></svg>";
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
    const QByteArray drawn = svgDrawing(drawing(QSize(16, 12)));
    bool ok =
        writeSeed(dir, QStringLiteral("drawing.svg"), "svg", drawn) &&
        writeSeed(dir, QStringLiteral("packed.svgz"), "svgz", gzipped(drawn)) &&
        writeSeed(dir, QStringLiteral("repeated-scans.jpg"), "jpg",
                  lastScanRepeated(encoded(opaque, "jpeg", true), 20)) &&
        writeSeed(dir, QStringLiteral("picture.tga"), "tga", tgaOf(opaque)) &&
        writeSeed(dir, QStringLiteral("unnamed"), "", encoded(wide, "png")) &&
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
        const QString gif = dir.filePath(QStringLiteral("picture.gif"));
        QFile written(gif);
        if (auto error = slydra::gif::writeGif(opaque, gif)) {
            std::fprintf(stderr, "slydra-fuzz-seeds: %s\n", qPrintable(*error));
            ok = false;
        } else if (written.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = written.readAll();
            written.close();
            ok = writeSeed(dir, QStringLiteral("picture.gif"), "gif", bytes);
        }
    }
    return ok ? 0 : 1;
}
