// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Checks the picture files committed by slydra-artwork, which the game and
// its packaging pick up as they are.

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

namespace {

const QDir kRoot(QStringLiteral(SLYDRA_SOURCE_DIR));

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int distinctColours(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            seen.insert(img.pixel(x, y));
        }
    }
    return int(seen.size());
}

// Spread of brightness: a tile showing only an even patch of sky scores low.
int lumaRange(const QImage& image) {
    int lo = 255;
    int hi = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    }
    return hi - lo;
}

// Mean difference in brightness, 0 to 255, of two images of one size.
double meanLumaDiff(const QImage& a, const QImage& b) {
    long long diff = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            diff += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        }
    }
    return double(diff) / (a.width() * a.height());
}

QImage shrunk(const QImage& image, int size) {
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Share of a tile's pixels that stand out from its most common brightness:
// a tile of open sky with a speck or two of stars scores near zero.
double detailShare(const QImage& tile) {
    std::vector<int> luma;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            luma.push_back(qGray(tile.pixel(x, y)));
        }
    }
    std::vector<int> sorted = luma;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    const auto standing =
        std::count_if(luma.begin(), luma.end(), [&](int g) { return std::abs(g - median) > 32; });
    return double(standing) / double(luma.size());
}

// The largest difference of any colour channel between two tiles seen
// coarsely, as 5 x 5 patches of their mean colour.
int patchDistance(const QImage& a, const QImage& b) {
    const QImage pa = shrunk(a, 5);
    const QImage pb = shrunk(b, 5);
    int worst = 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QRgb ca = pa.pixel(x, y);
            const QRgb cb = pb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(ca) - qRed(cb)),
                              std::abs(qGreen(ca) - qGreen(cb)), std::abs(qBlue(ca) - qBlue(cb))});
        }
    }
    return worst;
}

QString tilePath(const QString& name, int n, const QString& suffix = {}) {
    return kRoot.filePath(QStringLiteral("images/images/%1_%2%3.gif").arg(name, two(n), suffix));
}

// A whole picture put together from its 25 tiles, each `side` pixels.
QImage assembled(const QString& name, const QString& suffix, int side) {
    QImage whole(5 * side, 5 * side, QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter p(&whole);
    for (int n = 1; n <= 25; ++n) {
        p.drawImage(((n - 1) % 5) * side, ((n - 1) / 5) * side, QImage(tilePath(name, n, suffix)));
    }
    return whole;
}

// An icon over a mid-grey desktop, so that its transparent corners compare
// as what a player sees.
QImage onDesktop(const QImage& icon) {
    QImage out(icon.size(), QImage::Format_RGB32);
    out.fill(QColor(128, 128, 128));
    QPainter p(&out);
    p.drawImage(0, 0, icon.convertToFormat(QImage::Format_ARGB32));
    return out;
}

// An icon seen as 3 x 3 cells: the mean colour of each cell in reading
// order, leaving out `inset` of the icon's width along each cell's edges
// (the middle of a cell lies on a tile, away from gaps and rim).
std::vector<QColor> cellMeans(const QImage& icon, double inset) {
    const QImage img = onDesktop(icon);
    const int size = img.width();
    const int edge = int(size * inset);
    std::vector<QColor> out;
    for (int cell = 0; cell < 9; ++cell) {
        const int x0 = (cell % 3) * size / 3 + edge;
        const int y0 = (cell / 3) * size / 3 + edge;
        const int x1 = (cell % 3 + 1) * size / 3 - edge;
        const int y1 = (cell / 3 + 1) * size / 3 - edge;
        long long r = 0;
        long long g = 0;
        long long b = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QRgb c = img.pixel(x, y);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
        }
        const long long n = (x1 - x0) * (y1 - y0);
        out.emplace_back(int(r / n), int(g / n), int(b / n));
    }
    return out;
}

QImage renderedSvg(QSvgRenderer& svg, int size) {
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    svg.render(&p);
    return drawn;
}

}  // namespace

class TestArtworkAssets : public QObject {
    Q_OBJECT

private slots:
    void librarySets_data();
    void librarySets();
    void highResolutionTiles_data();
    void highResolutionTiles();
    void builtinSet_data();
    void builtinSet();
    void builtinMatchesLibraryBird_data();
    void builtinMatchesLibraryBird();
    void birdSkyTilesTellApart();
    void tulipFieldsReachTheSides();
    void icons_data();
    void icons();
    void iconShowsTilesWithOneMissing_data();
    void iconShowsTilesWithOneMissing();
    void scalableIconMatchesPixelIcons_data();
    void scalableIconMatchesPixelIcons();
};

void TestArtworkAssets::librarySets_data() {
    QTest::addColumn<QString>("name");
    QStringList pages =
        QDir(kRoot.filePath("images")).entryList({"*.html"}, QDir::Files, QDir::Name);
    // The built-in picture must be in the library too; a missing page then
    // fails in the test itself.
    if (!pages.contains("bird.html")) {
        pages.prepend("bird.html");
    }
    for (const QString& page : pages) {
        const QString name = page.chopped(5);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestArtworkAssets::librarySets() {
    QFETCH(QString, name);
    const QDir images(kRoot.filePath("images"));

    QFile page(images.filePath(name + ".html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<title>"));

    // The page must show exactly the 25 tiles, in reading order.
    QStringList sources;
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        sources << it.next().captured(1);
    }
    QStringList expected;
    for (int n = 1; n <= 25; ++n) {
        expected << QStringLiteral("images/%1_%2.gif").arg(name, two(n));
    }
    QCOMPARE(sources, expected);

    QSet<QByteArray> seen;
    for (const QString& src : expected) {
        const QImage tile(images.filePath(src), "GIF");
        QVERIFY2(!tile.isNull(), qPrintable(src));
        QCOMPARE(tile.size(), QSize(70, 70));
        // Every tile, the blank's corner included, must show part of the
        // scene, or the player cannot place it.
        QVERIFY2(lumaRange(tile) >= 40, qPrintable(src + " is nearly featureless"));
        const QImage rgb = tile.convertToFormat(QImage::Format_RGB32);
        const QByteArray bytes(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes());
        QVERIFY2(!seen.contains(bytes), qPrintable(src + " duplicates another tile"));
        seen.insert(bytes);
    }
}

void TestArtworkAssets::highResolutionTiles_data() {
    librarySets_data();
}

void TestArtworkAssets::highResolutionTiles() {
    QFETCH(QString, name);
    for (int n = 1; n <= 25; ++n) {
        const QImage tile(tilePath(name, n), "GIF");
        const QImage fine(tilePath(name, n, QStringLiteral("@2x")), "GIF");
        const QString label = QStringLiteral("%1 tile %2").arg(name).arg(n);
        QVERIFY2(!fine.isNull(), qPrintable(label + ": no @2x tile"));
        QCOMPARE(fine.size(), QSize(140, 140));
        // The same drawing at twice the size: shrunk back it is the tile.
        const double apart = meanLumaDiff(shrunk(fine, 70), tile);
        QVERIFY2(apart < 6.0,
                 qPrintable(QStringLiteral("%1: @2x differs by %2").arg(label).arg(apart)));
        // ... and drawn finer, not the small tile blown up: most 2 x 2 blocks
        // of a doubled tile are one colour throughout.
        const QImage rgb = fine.convertToFormat(QImage::Format_RGB32);
        int flat = 0;
        for (int y = 0; y < 140; y += 2) {
            for (int x = 0; x < 140; x += 2) {
                const QRgb c = rgb.pixel(x, y);
                flat += c == rgb.pixel(x + 1, y) && c == rgb.pixel(x, y + 1) &&
                        c == rgb.pixel(x + 1, y + 1);
            }
        }
        const double flatShare = flat / (70.0 * 70.0);
        QVERIFY2(
            flatShare < 0.85,
            qPrintable(
                QStringLiteral("%1: @2x is blown up (%2 flat blocks)").arg(label).arg(flatShare)));
    }
}

void TestArtworkAssets::builtinSet_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("scale");
    QTest::newRow("70 pixels") << QString() << 1;
    QTest::newRow("@2x") << QStringLiteral("@2x") << 2;
}

void TestArtworkAssets::builtinSet() {
    QFETCH(QString, suffix);
    QFETCH(int, scale);
    const QDir dir(kRoot.filePath("src/app/builtin"));
    for (int n = 1; n <= 25; ++n) {
        const QString name = QStringLiteral("builtin_%1%2.png").arg(two(n), suffix);
        const QImage piece(dir.filePath(name));
        QVERIFY2(!piece.isNull(), qPrintable(name));
        if (n < 25) {
            QCOMPARE(piece.size(), QSize(70, 70) * scale);
            QVERIFY(distinctColours(piece) > 1);
        } else {
            QCOMPARE(piece.size(), QSize(55, 55) * scale);
            QCOMPARE(distinctColours(piece), 1);
            QCOMPARE(piece.pixel(0, 0), qRgb(255, 255, 255));
        }
    }
}

void TestArtworkAssets::builtinMatchesLibraryBird_data() {
    builtinSet_data();
}

void TestArtworkAssets::builtinMatchesLibraryBird() {
    QFETCH(QString, suffix);
    // Both come from the same drawing; a regenerated half would drift apart.
    for (int n = 1; n <= 24; ++n) {
        const QImage png(
            kRoot.filePath(QStringLiteral("src/app/builtin/builtin_%1%2.png").arg(two(n), suffix)));
        const QImage gif(tilePath(QStringLiteral("bird"), n, suffix), "GIF");
        QCOMPARE(gif.size(), png.size());
        const double mean = meanLumaDiff(png, gif);
        QVERIFY2(mean < 6.0, qPrintable(QString("tile %1 differs by %2").arg(n).arg(mean)));
    }
}

void TestArtworkAssets::birdSkyTilesTellApart() {
    // The bird's night sky is mostly one dark blue; two tiles of it with no
    // mark of their own cannot be placed by a player.
    std::vector<QImage> tiles;
    for (int n = 1; n <= 24; ++n) {
        tiles.emplace_back(tilePath(QStringLiteral("bird"), n), "GIF");
    }
    for (int a = 0; a < 24; ++a) {
        for (int b = a + 1; b < 24; ++b) {
            if (detailShare(tiles[a]) >= 0.05 || detailShare(tiles[b]) >= 0.05) {
                continue;
            }
            QVERIFY2(patchDistance(tiles[a], tiles[b]) >= 30,
                     qPrintable(
                         QStringLiteral("bird tiles %1 and %2 look alike").arg(a + 1).arg(b + 1)));
        }
    }
}

void TestArtworkAssets::tulipFieldsReachTheSides() {
    // The fields meet the horizon at y 160 of the 350-unit picture; below it
    // the picture's sides and the band under the horizon are field or
    // flower, not the white of unpainted canvas or the pale sky.
    for (const auto& [suffix, side] : {std::pair{QString(), 70}, {QStringLiteral("@2x"), 140}}) {
        const QImage whole = assembled(QStringLiteral("tulips"), suffix, side);
        const double unit = side / 70.0;
        auto paleShare = [&](int x0, int x1, int y0, int y1) {
            int pale = 0;
            for (int y = int(y0 * unit); y < int(y1 * unit); ++y) {
                for (int x = int(x0 * unit); x < int(x1 * unit); ++x) {
                    const QRgb c = whole.pixel(x, y);
                    pale += std::min({qRed(c), qGreen(c), qBlue(c)}) >= 190;
                }
            }
            return double(pale) / ((y1 - y0) * (x1 - x0) * unit * unit);
        };
        const QString set = QStringLiteral("tulips%1: ").arg(suffix);
        QVERIFY2(paleShare(0, 6, 163, 250) < 0.1, qPrintable(set + "pale wedge at the left"));
        QVERIFY2(paleShare(344, 350, 163, 250) < 0.1, qPrintable(set + "pale wedge at the right"));
        QVERIFY2(paleShare(0, 350, 163, 172) < 0.02,
                 qPrintable(set + "pale strip under the horizon"));
    }
}

void TestArtworkAssets::icons_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxColours");
    QTest::newRow("window icon") << "src/app/builtin/slydra.png" << 32 << 16;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::newRow(qPrintable(QString("hicolor %1").arg(size)))
            << QString("data/icons/hicolor/%1x%1/apps/slydra.png").arg(size) << size << INT_MAX;
    }
}

void TestArtworkAssets::icons() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(int, maxColours);
    const QImage icon(kRoot.filePath(path));
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    const int colours = distinctColours(icon);
    QVERIFY2(colours <= maxColours, qPrintable(QString("%1 colours").arg(colours)));
    QVERIFY(colours >= 6);  // tray, hole, sky, sun, cloud and hills at the least
}

void TestArtworkAssets::iconShowsTilesWithOneMissing_data() {
    icons_data();
}

void TestArtworkAssets::iconShowsTilesWithOneMissing() {
    QFETCH(QString, path);
    // The middle of each of the 3 x 3 cells is a tile of the picture, light
    // and coloured, except the bottom-right one: a dark empty slot.
    const std::vector<QColor> cells = cellMeans(QImage(kRoot.filePath(path)), 1.0 / 8);
    for (int cell = 0; cell < 8; ++cell) {
        QVERIFY2(qGray(cells[cell].rgb()) > 70,
                 qPrintable(QString("cell %1 is %2").arg(cell).arg(cells[cell].name())));
    }
    QVERIFY2(qGray(cells[8].rgb()) < 50, qPrintable(cells[8].name()));
}

void TestArtworkAssets::scalableIconMatchesPixelIcons_data() {
    icons_data();
}

void TestArtworkAssets::scalableIconMatchesPixelIcons() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QSvgRenderer svg(kRoot.filePath("data/icons/hicolor/scalable/apps/slydra.svg"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize(), QSize(256, 256));
    const QImage reference = renderedSvg(svg, 256);
    const QImage png(kRoot.filePath(path));
    if (size == 256) {
        // The largest is the scalable drawing itself.
        QVERIFY(meanLumaDiff(onDesktop(png), onDesktop(reference)) < 2.0);
    }
    // The small sizes are laid out on whole pixels, so they do not match the
    // scalable one pixel for pixel; tile by tile they show the same picture.
    const std::vector<QColor> want = cellMeans(reference, 0);
    const std::vector<QColor> got = cellMeans(png, 0);
    for (int cell = 0; cell < 9; ++cell) {
        const int apart = std::max({std::abs(want[cell].red() - got[cell].red()),
                                    std::abs(want[cell].green() - got[cell].green()),
                                    std::abs(want[cell].blue() - got[cell].blue())});
        QVERIFY2(apart < 40, qPrintable(QString("cell %1 differs by %2").arg(cell).arg(apart)));
    }
}

QTEST_GUILESS_MAIN(TestArtworkAssets)
#include "test_artwork_assets.moc"
