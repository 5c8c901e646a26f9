// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Checks the picture files committed by slydra-artwork, which the game and
// its packaging pick up as they are.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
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

}  // namespace

class TestArtworkAssets : public QObject {
    Q_OBJECT

private slots:
    void librarySets_data();
    void librarySets();
    void builtinSet();
    void builtinMatchesLibraryBird();
    void icons_data();
    void icons();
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

void TestArtworkAssets::builtinSet() {
    const QDir dir(kRoot.filePath("src/app/builtin"));
    for (int n = 1; n <= 25; ++n) {
        const QString name = QStringLiteral("builtin_%1.png").arg(two(n));
        const QImage piece(dir.filePath(name));
        QVERIFY2(!piece.isNull(), qPrintable(name));
        if (n < 25) {
            QCOMPARE(piece.size(), QSize(70, 70));
            QVERIFY(distinctColours(piece) > 1);
        } else {
            QCOMPARE(piece.size(), QSize(55, 55));
            QCOMPARE(distinctColours(piece), 1);
            QCOMPARE(piece.pixel(0, 0), qRgb(255, 255, 255));
        }
    }
}

void TestArtworkAssets::builtinMatchesLibraryBird() {
    // Both come from the same drawing; a regenerated half would drift apart.
    for (int n = 1; n <= 24; ++n) {
        const QImage png(
            kRoot.filePath(QStringLiteral("src/app/builtin/builtin_%1.png").arg(two(n))));
        const QImage gif(kRoot.filePath(QStringLiteral("images/images/bird_%1.gif").arg(two(n))),
                         "GIF");
        QCOMPARE(gif.size(), png.size());
        long long diff = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                diff += std::abs(qGray(png.pixel(x, y)) - qGray(gif.pixel(x, y)));
            }
        }
        const double mean = double(diff) / (png.width() * png.height());
        QVERIFY2(mean < 6.0, qPrintable(QString("tile %1 differs by %2").arg(n).arg(mean)));
    }
}

void TestArtworkAssets::icons_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxColours");
    QTest::newRow("window icon") << "src/app/builtin/slydra.png" << 32 << 16;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::newRow(qPrintable(QString("hicolor %1").arg(size)))
            << QString("data/icons/hicolor/%1x%1/apps/slydra.png").arg(size) << size
            << (size == 32 ? 16 : INT_MAX);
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
    QVERIFY(colours >= 6);  // maroon, four discs and white at the least
}

QTEST_GUILESS_MAIN(TestArtworkAssets)
#include "test_artwork_assets.moc"
