// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Round trips through slydra::gif::writeGif, read back by Qt's own GIF reader,
// which is what the game uses to load picture sets.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "setmaker/gif_writer.h"
#include "support/channel_error.h"

#include <QRandomGenerator>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>

// libimagequant's OpenMP runtime, as the writer calls it.
extern "C" {
int omp_get_max_threads();
void omp_set_num_threads(int);
}

using slydra::gif::Effort;
using slydra::gif::writeGif;

namespace {

using slydra::test::ChannelError;
using slydra::test::channelError;

// Every pixel a different colour: far more than a GIF palette can hold.
QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 255 - x * 255 / (w - 1)));
        }
    }
    return img;
}

// Four flat quadrants, the way drawn tiles mostly are.
QImage quadrants(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(200, 30, 40), qRgb(20, 40, 120), qRgb(250, 220, 0), qRgb(0, 0, 0)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, colours[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
        }
    }
    return img;
}

// Colours at random: the quantiser's hardest case, for which it starts every helper it has.
QImage noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, random.generate() | 0xFF000000);
        }
    }
    return img;
}

// How many threads this process runs now.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

QImage flat(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage img(w, h, format);
    img.fill(colour);
    return img;
}

}  // namespace

class TestGifWriter : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void alphaIsCompositedOnWhite_data();
    void alphaIsCompositedOnWhite();
    void replacesExistingFile();
    void everyoneMayReadTheFile();
    void quickKeepsToTheCallingThread();
    void failures_data();
    void failures();

private:
    QTemporaryDir dir_;
};

void TestGifWriter::roundTrip_data() {
    QTest::addColumn<QImage>("source");
    QTest::addColumn<int>("maxError");
    QTest::addColumn<double>("meanError");

    // A tile-sized gradient has 4900 distinct colours for 256 palette slots.
    // Dithering trades a larger worst pixel (about 22 measured) for a low
    // average (about 4.4); a wrong palette or row mix-up gives errors near 255.
    QTest::newRow("gradient 70x70") << gradient(70, 70) << 32 << 6.0;
    QTest::newRow("gradient non-square 123x45") << gradient(123, 45) << 32 << 6.0;
    // Up to 256 colours fit the palette, so they must come back exactly.
    QTest::newRow("four colours") << quadrants(70, 70) << 0 << 0.0;
    QTest::newRow("flat colour") << flat(70, 70, qRgb(17, 133, 201)) << 0 << 0.0;
    QTest::newRow("single pixel") << flat(1, 1, qRgb(1, 2, 3)) << 0 << 0.0;
    QTest::newRow("indexed source")
        << quadrants(40, 30).convertToFormat(QImage::Format_Indexed8) << 0 << 0.0;
}

void TestGifWriter::roundTrip() {
    QFETCH(QImage, source);
    QFETCH(int, maxError);
    QFETCH(double, meanError);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".gif");

    const auto err = writeGif(source, path);
    QVERIFY2(!err, qPrintable(err.value_or(QString())));
    QVERIFY(!QFileInfo::exists(path + ".tmp"));

    QImage back;
    QVERIFY(back.load(path, "GIF"));
    QCOMPARE(back.size(), source.size());
    const ChannelError e = channelError(source, back);
    const QByteArray report =
        QString("max channel error %1, mean %2").arg(e.max).arg(e.mean).toUtf8();
    qInfo("%s", report.constData());
    QVERIFY2(e.max <= maxError, report.constData());
    QVERIFY2(e.mean <= meanError, report.constData());
}

void TestGifWriter::alphaIsCompositedOnWhite_data() {
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("fully transparent") << qRgba(10, 200, 30, 0) << qRgb(255, 255, 255);
    QTest::newRow("half red") << qRgba(255, 0, 0, 128) << qRgb(255, 127, 127);
    QTest::newRow("quarter black") << qRgba(0, 0, 0, 64) << qRgb(191, 191, 191);
    QTest::newRow("opaque untouched") << qRgba(40, 80, 120, 255) << qRgb(40, 80, 120);
}

void TestGifWriter::alphaIsCompositedOnWhite() {
    QFETCH(QRgb, source);
    QFETCH(QRgb, expected);
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".gif");

    // Straight alpha, so the test states the colour before blending.
    QVERIFY(!writeGif(flat(8, 8, source, QImage::Format_ARGB32), path));
    QImage back(path, "GIF");
    QVERIFY(!back.isNull());
    QVERIFY(!back.hasAlphaChannel() || qAlpha(back.pixel(3, 3)) == 255);
    QCOMPARE(channelError(back, flat(8, 8, expected)).max, 0);
}

void TestGifWriter::replacesExistingFile() {
    const QString path = dir_.filePath("again.gif");
    QVERIFY(!writeGif(flat(20, 20, qRgb(255, 0, 0)), path));
    QVERIFY(!writeGif(flat(10, 30, qRgb(0, 0, 255)), path));
    const QImage back(path, "GIF");
    QCOMPARE(back.size(), QSize(10, 30));
    QCOMPARE(back.pixel(5, 5) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
}

void TestGifWriter::everyoneMayReadTheFile() {
    // An installed picture library is read by every player, not only by whoever wrote it.
    const mode_t old = ::umask(022);
    const QString path = dir_.filePath("shared.gif");
    const auto error = writeGif(flat(4, 4, qRgb(1, 2, 3)), path);
    ::umask(old);
    QVERIFY(!error);
    const QFile::Permissions p = QFileInfo(path).permissions();
    QVERIFY(p & QFile::ReadGroup);
    QVERIFY(p & QFile::ReadOther);
    QVERIFY(!(p & QFile::WriteOther));
}

void TestGifWriter::quickKeepsToTheCallingThread() {
    // Tiles are written at Quick on every thread of the pool at once: a team of quantiser
    // threads under each would swamp the machine, and a team size left changed would change
    // whatever else that thread quantises. On a thread of its own, whose OpenMP team (if one
    // started) would still be alive when the count is taken.
    const QString path = dir_.filePath("noise.gif");
    std::optional<QString> error;
    int before = 0;
    int after = 0;
    int teamSizeAfter = 0;
    std::thread writer([&] {
        omp_set_num_threads(3);
        before = threadCount();
        error = writeGif(noise(140, 140), path, Effort::Quick);
        after = threadCount();
        teamSizeAfter = omp_get_max_threads();
    });
    writer.join();
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QVERIFY2(after <= before,
             qPrintable(QStringLiteral("%1 threads before, %2 after").arg(before).arg(after)));
    QCOMPARE(teamSizeAfter, 3);
}

void TestGifWriter::failures_data() {
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QString>("relativePath");

    // A plain file where a folder should be fails even for root, unlike
    // permission bits.
    QTest::newRow("parent is a file") << gradient(10, 10) << "blocker/tile.gif";
    QTest::newRow("missing folder") << gradient(10, 10) << "no/such/folder/tile.gif";
    QTest::newRow("null image") << QImage() << "null.gif";
}

void TestGifWriter::failures() {
    QFETCH(QImage, source);
    QFETCH(QString, relativePath);
    QFile blocker(dir_.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir_.filePath(relativePath);

    const auto err = writeGif(source, path);
    QVERIFY(err.has_value());
    QVERIFY(!err->isEmpty());
    QVERIFY2(err->contains(path), qPrintable(*err));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(path + ".tmp"));
}

QTEST_GUILESS_MAIN(TestGifWriter)
#include "test_gif_writer.moc"
