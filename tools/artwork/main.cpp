// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-artwork ROOT [--preview DIR]
//
// Draws the game's pictures and icon and writes every committed image file
// under ROOT (the repository): the built-in set and the window icon, the
// picture library in images/, and the hicolor theme icons. Every set comes
// at two sizes, 70-pixel tiles and 140-pixel "@2x" ones. --preview also
// writes each whole picture at both sizes as a PNG, for judging the artwork.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTextStream>

#include "icon.h"
#include "pictures.h"
#include "setmaker/gif_writer.h"

namespace {

using namespace slydra::artwork;

constexpr int kGrid = 5;
constexpr int kTile = kPictureSize / kGrid;  // 70
constexpr int kTiles = kGrid * kGrid;
// The built-in set's last piece is the blank: a smaller plain square.
constexpr int kBlankSize = 55;

// Each set is written twice: its 70-pixel tiles, and beside them tiles of
// twice the size for high-density screens, named the way Qt names them.
struct Resolution {
    int scale;
    const char* suffix;
};
constexpr Resolution kResolutions[] = {{1, ""}, {2, "@2x"}};

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Tile n (1-based) in reading order: 1 top-left, 5 top-right, 25 bottom-right.
QImage tile(const QImage& picture, int n) {
    const int i = n - 1;
    const int side = picture.width() / kGrid;
    return picture.copy((i % kGrid) * side, (i / kGrid) * side, side, side)
        .convertToFormat(QImage::Format_RGB32);
}

bool fail(const QString& message) {
    std::fprintf(stderr, "slydra-artwork: %s\n", qPrintable(message));
    return false;
}

bool savePng(const QImage& image, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
        return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

QString htmlPage(const Picture& pic) {
    QString out;
    QTextStream s(&out);
    s << "<!DOCTYPE html>\n"
      << "<html lang=\"en\">\n"
      << "<head>\n"
      << "<meta charset=\"utf-8\">\n"
      << "<title>" << pic.title << "</title>\n"
      << "<style>\n"
      << "table { border-collapse: collapse; border-spacing: 0; }\n"
      << "td { padding: 0; }\n"
      << "img { display: block; }\n"
      << "</style>\n"
      << "</head>\n"
      << "<body>\n"
      << "<table>\n";
    for (int row = 0; row < kGrid; ++row) {
        s << "<tr>";
        for (int col = 0; col < kGrid; ++col) {
            const int n = row * kGrid + col + 1;
            s << "<td><img src=\"images/" << pic.name << '_' << two(n) << ".gif\" width=\"" << kTile
              << "\" height=\"" << kTile << "\" alt=\"" << pic.title << ' ' << n << "\"></td>";
        }
        s << "</tr>\n";
    }
    s << "</table>\n"
      << "</body>\n"
      << "</html>\n";
    return out;
}

bool writeLibraryTiles(const QDir& root, const Picture& pic, const QImage& picture,
                       const char* suffix) {
    const QString tilesDir = root.filePath(QStringLiteral("images/images"));
    if (!QDir().mkpath(tilesDir)) {
        return fail(QStringLiteral("cannot create %1").arg(tilesDir));
    }
    for (int n = 1; n <= kTiles; ++n) {
        const QString path =
            QDir(tilesDir).filePath(pic.name + '_' + two(n) + QLatin1String(suffix) + ".gif");
        if (auto err = slydra::gif::writeGif(tile(picture, n), path)) {
            return fail(*err);
        }
    }
    return true;
}

// The build embeds these files by name (src/app/CMakeLists.txt).
bool writeBuiltinTiles(const QDir& root, const QImage& picture, const Resolution& res) {
    const QDir dir(root.filePath(QStringLiteral("src/app/builtin")));
    for (int n = 1; n <= kTiles; ++n) {
        const QString name =
            QStringLiteral("builtin_%1%2.png").arg(two(n), QLatin1String(res.suffix));
        QImage piece;
        if (n < kTiles) {
            piece = tile(picture, n);
        } else {
            piece = QImage(kBlankSize * res.scale, kBlankSize * res.scale, QImage::Format_RGB32);
            piece.fill(Qt::white);
        }
        if (!savePng(piece, dir.filePath(name))) {
            return false;
        }
    }
    return true;
}

bool writeIcons(const QDir& root) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            root.filePath(QStringLiteral("data/icons/hicolor/%1x%1/apps/slydra.png").arg(size));
        if (!savePng(drawIcon(size), path)) {
            return false;
        }
    }
    return writeText(root.filePath(QStringLiteral("data/icons/hicolor/scalable/apps/slydra.svg")),
                     iconSvg()) &&
           savePng(drawIcon16Colours(),
                   root.filePath(QStringLiteral("src/app/builtin/slydra.png")));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString previewDir;
    if (const qsizetype at = args.indexOf(QStringLiteral("--preview")); at >= 0) {
        if (at + 1 >= args.size()) {
            return fail(QStringLiteral("--preview needs a folder")), 2;
        }
        previewDir = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: slydra-artwork ROOT [--preview DIR]\n");
        return 2;
    }
    const QDir root(args.first());
    if (!root.exists()) {
        return fail(QStringLiteral("no such folder: %1").arg(root.path())), 2;
    }

    bool ok = writeIcons(root);
    for (const Picture& pic : pictures()) {
        for (const Resolution& res : kResolutions) {
            if (!ok) {
                break;
            }
            const QImage picture = pic.draw(kPictureSize * res.scale);
            ok = writeLibraryTiles(root, pic, picture, res.suffix);
            if (ok && pic.name == QLatin1String("bird")) {
                ok = writeBuiltinTiles(root, picture, res);
            }
            if (ok && !previewDir.isEmpty()) {
                ok = savePng(
                    picture,
                    QDir(previewDir).filePath(pic.name + QLatin1String(res.suffix) + ".png"));
            }
        }
        ok = ok && writeText(root.filePath(QStringLiteral("images/%1.html").arg(pic.name)),
                             htmlPage(pic));
    }
    return ok ? 0 : 1;
}
