// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Making picture sets, checked through the game's own library code: what the game lists and
// loads is what counts, not what the tool believes it wrote.

#include "library_state.h"
#include "setmaker/gif_writer.h"
#include "setmaker/make_set.h"
#include "support/channel_error.h"
#include "support/fixture_library.h"

#include "board/image_list.h"
#include "pictures/picture_library.h"
#include "pictures/tile_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using slydra::makeset::FileOps;
using slydra::makeset::MakeSetResult;
using slydra::pictures::PictureLibrary;
using slydra::pictures::TilePicture;
using Outcome = MakeSetResult::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

using slydra::test::ChannelError;
using slydra::test::channelError;

// Cut away by the centred crop of any picture wider or taller than it is square; no tile may
// show it.
const QRgb kMargin = qRgb(255, 0, 255);

// Something like a photo: smooth gradients, which stress the palette, and hard edges, which
// show any shift between a tile and its place. Whatever lies outside the centred square is
// painted kMargin.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kMargin);
    const int side = std::min(width, height);
    const QRectF square((width - side) / 2, (height - side) / 2, side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(square);
    QLinearGradient sky(square.topLeft(), square.bottomLeft());
    sky.setColorAt(0, QColor(20, 60, 160));
    sky.setColorAt(0.6, QColor(250, 190, 120));
    sky.setColorAt(1, QColor(40, 110, 40));
    p.fillRect(square, sky);
    QRadialGradient sun(square.center() + QPointF(side * 0.2, -side * 0.2), side * 0.25);
    sun.setColorAt(0, QColor(255, 250, 210));
    sun.setColorAt(1, QColor(255, 140, 0, 0));
    p.fillRect(square, sun);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 30, 60));
    QPainterPath hill;
    hill.moveTo(square.bottomLeft());
    hill.cubicTo(QPointF(square.left() + side * 0.3, square.top() + side * 0.5),
                 QPointF(square.left() + side * 0.6, square.top() + side * 0.9),
                 square.bottomRight());
    p.drawPath(hill);
    p.setBrush(QColor(240, 240, 250));
    p.drawEllipse(
        QRectF(square.left() + side * 0.1, square.top() + side * 0.15, side * 0.3, side * 0.12));
    p.setBrush(QColor(10, 10, 10));
    p.drawRect(
        QRectF(square.left() + side * 0.45, square.top() + side * 0.55, side * 0.08, side * 0.3));
    return image;
}

// The board as the player should see it: the centred square, scaled to 350 x 350 (700 x 700 for
// the tiles of dense screens).
QImage expectedBoard(const QImage& picture, int side = 350) {
    const int square = std::min(picture.width(), picture.height());
    return picture
        .copy((picture.width() - square) / 2, (picture.height() - square) / 2, square, square)
        .convertToFormat(QImage::Format_RGB32)
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool contains(const QImage& image, QRgb colour, int tolerance) {
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

// The 25 tiles of a set as the game loads them, or a failure with the game's own reason.
std::vector<QImage> loadWithGame(const QString& libraryDir, const QString& entry) {
    const PictureLibrary library(libraryDir);
    slydra::board::ImageList list;
    if (const auto failure = library.loadWholeSet(list, PictureLibrary::prefixFor(entry))) {
        qWarning("%s", qPrintable(PictureLibrary::failureMessage(entry, *failure)));
        return {};
    }
    std::vector<QImage> tiles;
    for (int k = 1; k <= list.ListImages.Count(); ++k) {
        tiles.push_back(dynamic_cast<const TilePicture&>(*list.ListImages(k).Picture).image());
    }
    return tiles;
}

// The names of the set files a library holds, page and tiles, as the game would find them.
QStringList setFiles(const QString& name) {
    QStringList files{QStringLiteral("images/") + name + QStringLiteral(".html")};
    for (int k = 1; k <= 25; ++k) {
        files.append(
            QStringLiteral("images/images/%1_%2.gif").arg(name).arg(k, 2, 10, QLatin1Char('0')));
        files.append(
            QStringLiteral("images/images/%1_%2@2x.gif").arg(name).arg(k, 2, 10, QLatin1Char('0')));
    }
    return files;
}

// A writer that fails on the tiles listed by number, a mover that fails on the calls listed by
// their order, and otherwise the real thing.
FileOps failingOps(QList<int> failingWrites, QList<int> failingMoves, int* moveCalls = nullptr) {
    FileOps ops = FileOps::standard();
    auto moves = std::make_shared<int>(0);
    const FileOps real = FileOps::standard();
    // Tiles are written side by side, so a write is known by its tile's number, not by when it
    // came.
    ops.writeTile = [=](const QImage& image, const QString& path) -> std::optional<QString> {
        const QRegularExpressionMatch tile = QRegularExpression("_(\\d\\d)\\.gif$").match(path);
        if (tile.hasMatch() && failingWrites.contains(tile.captured(1).toInt())) {
            return QStringLiteral("injected write failure");
        }
        return real.writeTile(image, path);
    };
    ops.move = [=](const QString& from, const QString& to) -> std::optional<QString> {
        ++*moves;
        if (moveCalls) {
            *moveCalls = *moves;
        }
        if (failingMoves.contains(*moves)) {
            return QStringLiteral("injected move failure");
        }
        return real.move(from, to);
    };
    return ops;
}

}  // namespace

class TestMakeSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tilesMatchTheCentredSquare_data();
    void tilesMatchTheCentredSquare();
    void filesAreReadableByEveryone();
    void filesTakeTheirModeFromTheUmask_data();
    void filesTakeTheirModeFromTheUmask();
    void pageShowsTheTilesInReadingOrder();
    void transparencyBecomesWhite();
    void tooSmallPicturesAreRefused_data();
    void tooSmallPicturesAreRefused();

    void names_data();
    void names();
    void existingLibraryContents_data();
    void existingLibraryContents();
    void missingLibraryFolder();
    void aLibraryHeldByAnotherRun();
    void createsTheImageFoldersInAnEmptyLibrary();

    void failureLeavesTheLibraryAsItWas_data();
    void failureLeavesTheLibraryAsItWas();
    void failedRestoreKeepsTheOldFiles();
    void gameNeverSeesAHalfSet_data();
    void gameNeverSeesAHalfSet();
    void tilesFolderOnAnotherFileSystem();
    void earlierToolsWorkIsUndone_data();
    void earlierToolsWorkIsUndone();
    void removesAllOrNothing_data();
    void removesAllOrNothing();

    void readsPictures_data();
    void readsPictures();
    void exifOrientationIsApplied();
    void damagedJpegsAreRefused_data();
    void damagedJpegsAreRefused();
    void largePicturesAreDecodedSmallButCutAlike_data();
    void largePicturesAreDecodedSmallButCutAlike();

    void namesFromFiles_data();
    void namesFromFiles();
    void freeNames_data();
    void freeNames();
    void crops_data();
    void crops();
    void setFromAPictureFile();
    void setFromAPictureFileRefused_data();
    void setFromAPictureFileRefused();
};

// Pictures are read under the limit the tool and the game set in their main.
void TestMakeSet::initTestCase() {
    slydra::makeset::limitDecoderMemory();
}

void TestMakeSet::tilesMatchTheCentredSquare_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("landscape 500 x 400") << 500 << 400;
    QTest::newRow("portrait 400 x 500") << 400 << 500;
    QTest::newRow("very wide 2000 x 100") << 2000 << 100;
    QTest::newRow("just big enough, scaled up") << 70 << 70;
    QTest::newRow("large square, scaled down") << 1200 << 1200;
}

void TestMakeSet::tilesMatchTheCentredSquare() {
    QFETCH(int, width);
    QFETCH(int, height);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const QImage picture = photo(width, height);

    const MakeSetResult result = slydra::makeset::makeSet(picture, "photo", library.path(), false);
    QVERIFY2(result, qPrintable(result.message));

    QCOMPARE(PictureLibrary(library.path()).ListPictureSets(), QStringList{"photo.html"});
    const std::vector<QImage> tiles = loadWithGame(library.path(), "photo.html");
    QCOMPARE(tiles.size(), std::size_t(25));

    const QImage board = expectedBoard(picture);
    ChannelError worst;
    double meanSum = 0;
    for (int k = 1; k <= 25; ++k) {
        const QImage& tile = tiles[static_cast<std::size_t>(k - 1)];
        QCOMPARE(tile.size(), QSize(70, 70));
        const QImage piece = board.copy((k - 1) % 5 * 70, (k - 1) / 5 * 70, 70, 70);
        const ChannelError e = channelError(tile, piece);
        worst.max = std::max(worst.max, e.max);
        worst.mean = std::max(worst.mean, e.mean);
        meanSum += e.mean;
        QVERIFY2(!contains(tile, kMargin, 40), qPrintable(QStringLiteral("tile %1 shows what the "
                                                                         "crop cuts away")
                                                              .arg(k)));
    }
    qInfo(
        "per-channel error against the scaled source: max %d, worst tile mean %.2f, "
        "mean over all tiles %.2f",
        worst.max, worst.mean, meanSum / 25);
    // A 256-colour palette for 4900 pixels, dithered, is measured at under one level on average
    // and a few at worst; a tile in the wrong place or a shifted crop is off by tens.
    QVERIFY2(worst.mean < 1.5, qPrintable(QString::number(worst.mean)));
    QVERIFY2(worst.max <= 16, qPrintable(QString::number(worst.max)));

    // The tiles for dense screens: the same square at twice the size, cut the same way. Four
    // times the pixels share the same 256 colours, so a dithered pixel may stray a little more.
    const QImage board2x = expectedBoard(picture, 700);
    for (int k = 1; k <= 25; ++k) {
        const QImage tile(library.filePath(
            QStringLiteral("images/images/photo_%1@2x.gif").arg(k, 2, 10, QLatin1Char('0'))));
        QCOMPARE(tile.size(), QSize(140, 140));
        const ChannelError e =
            channelError(tile, board2x.copy((k - 1) % 5 * 140, (k - 1) / 5 * 140, 140, 140));
        QVERIFY2(
            e.mean < 1.5 && e.max <= 24,
            qPrintable(QStringLiteral("tile %1: mean %2, max %3").arg(k).arg(e.mean).arg(e.max)));
    }
}

void TestMakeSet::filesAreReadableByEveryone() {
    // An installed library is written once and read by every player's game.
    QTemporaryDir library;
    QVERIFY(library.isValid());
    QVERIFY(slydra::makeset::makeSet(photo(100, 100), "shared", library.path(), false));
    for (const QString& file : setFiles("shared")) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(library.filePath(file)).constData(), &info), 0);
        QVERIFY2(info.st_mode & S_IROTH, qPrintable(file));
    }
}

void TestMakeSet::filesTakeTheirModeFromTheUmask_data() {
    QTest::addColumn<int>("umask");
    QTest::newRow("022, the usual") << 022;
    QTest::newRow("027, nothing for others") << 027;
    QTest::newRow("077, the owner's alone") << 077;
    QTest::newRow("002, a shared group") << 002;
}

void TestMakeSet::filesTakeTheirModeFromTheUmask() {
    // The player's umask says who may read what they make, as for any file they write.
    QFETCH(int, umask);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const mode_t old = ::umask(mode_t(umask));
    const MakeSetResult made =
        slydra::makeset::makeSet(photo(100, 100), "masked", library.path(), false);
    ::umask(old);
    QVERIFY2(made, qPrintable(made.message));
    for (const QString& file : setFiles("masked")) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(library.filePath(file)).constData(), &info), 0);
        QVERIFY2((info.st_mode & 07777) == (0666 & ~mode_t(umask)),
                 qPrintable(QStringLiteral("%1: %2").arg(file).arg(info.st_mode & 07777, 0, 8)));
    }
}

void TestMakeSet::pageShowsTheTilesInReadingOrder() {
    QTemporaryDir library;
    QVERIFY(library.isValid());
    QVERIFY(slydra::makeset::makeSet(photo(100, 100), "order", library.path(), false));
    QFile page(library.filePath("images/order.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.startsWith("<!DOCTYPE html>"));

    // Five rows of five; every src relative to the page and naming a tile that is there, and
    // the tile for dense screens beside it.
    const QStringList rows = html.split("<tr>").mid(1);
    QCOMPARE(rows.size(), 5);
    const QRegularExpression src(
        "<img src=\"([^\"]+)\" srcset=\"([^\"]+) 2x\" width=\"70\" height=\"70\"");
    QStringList sources;
    for (const QString& row : rows) {
        QStringList inRow;
        for (const auto& match : src.globalMatch(row)) {
            inRow << match.captured(1) << match.captured(2);
        }
        QCOMPARE(inRow.size(), 10);
        sources += inRow;
    }
    QStringList expected;
    for (int k = 1; k <= 25; ++k) {
        for (const char* form : {"images/order_%1.gif", "images/order_%1@2x.gif"}) {
            expected.append(QString::fromLatin1(form).arg(k, 2, 10, QLatin1Char('0')));
            QVERIFY(QFileInfo(library.filePath("images/" + expected.last())).isFile());
        }
    }
    QCOMPARE(sources, expected);
    // The tiles touch: no spacing between cells and no gap under an inline image.
    QVERIFY(html.contains("border-collapse: collapse"));
    QVERIFY(html.contains("padding: 0"));
    QVERIFY(html.contains("display: block"));
}

void TestMakeSet::transparencyBecomesWhite() {
    // Left half fully transparent (its hidden colour black), right half opaque red, except a
    // half-transparent blue band across the bottom row of tiles.
    QImage picture(350, 350, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 350; ++y) {
        for (int x = 175; x < 350; ++x) {
            picture.setPixel(x, y, y >= 280 ? qRgba(0, 0, 255, 128) : qRgba(220, 0, 0, 255));
        }
    }
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const MakeSetResult result = slydra::makeset::makeSet(picture, "glass", library.path(), false);
    QVERIFY2(result, qPrintable(result.message));
    const std::vector<QImage> tiles = loadWithGame(library.path(), "glass.html");
    QCOMPARE(tiles.size(), std::size_t(25));

    QImage white(70, 70, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(channelError(tiles[0], white).max, 0);   // top left, fully transparent
    QCOMPARE(channelError(tiles[20], white).max, 0);  // bottom left
    QImage red(70, 70, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    QVERIFY(channelError(tiles[4], red).max <= 2);
    QImage halfBlue(70, 70, QImage::Format_RGB32);
    halfBlue.fill(qRgb(127, 127, 255));
    QVERIFY(channelError(tiles[24], halfBlue).max <= 2);
}

void TestMakeSet::tooSmallPicturesAreRefused_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide but too low") << QSize(2000, 60);
    QTest::newRow("tall but too narrow") << QSize(60, 2000);
    QTest::newRow("one pixel short") << QSize(69, 70);
    QTest::newRow("no picture at all") << QSize();
}

void TestMakeSet::tooSmallPicturesAreRefused() {
    QFETCH(QSize, size);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const QImage picture = size.isValid() ? photo(size.width(), size.height()) : QImage();
    const MakeSetResult result = slydra::makeset::makeSet(picture, "small", library.path(), false);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.exitCode(), 1);
    QVERIFY(!result.message.contains('\n'));
    QCOMPARE(slydra::test::folderState(library.path()), slydra::test::FolderState());
}

void TestMakeSet::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "bird" << true;
    QTest::newRow("every allowed kind") << "Az09-_" << true;
    QTest::newRow("64 characters") << QString(64, 'x') << true;
    QTest::newRow("leading dash") << "-x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("65 characters") << QString(65, 'x') << false;
    QTest::newRow("space") << "my bird" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("dot") << "bird.html" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("hidden") << ".bird" << false;
    QTest::newRow("accented letter") << QString::fromUtf8("caf\u00e9") << false;
    QTest::newRow("non-Latin letter")
        << QString::fromUtf8("\u043f\u0442\u0438\u0446\u0430") << false;
    QTest::newRow("full-width digit") << QString::fromUtf8("a\uff11") << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("newline") << "a\nb" << false;
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
}

void TestMakeSet::names() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    const std::optional<QString> error = slydra::makeset::validateName(name);
    QCOMPARE(!error.has_value(), valid);

    QTemporaryDir library;
    QVERIFY(library.isValid());
    const MakeSetResult result =
        slydra::makeset::makeSet(photo(100, 100), name, library.path(), false);
    if (valid) {
        QVERIFY2(result, qPrintable(result.message));
        QCOMPARE(PictureLibrary(library.path()).ListPictureSets(), QStringList{name + ".html"});
        return;
    }
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.exitCode(), 2);
    // One line, even for a name that holds a line break itself.
    QVERIFY2(!result.message.contains('\n'), qPrintable(result.message));
    QCOMPARE(slydra::test::folderState(library.path()), slydra::test::FolderState());
}

void TestMakeSet::existingLibraryContents_data() {
    // What the library holds before: "page:F" a page file, "set:N" a whole set of N,
    // "tile:F" one tile file, "folder:P" and "link:P" a folder or dangling symlink at P (all
    // relative to the library).
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("force");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("listedAfter");

    const QStringList none;
    QTest::newRow("empty library")
        << none << "bird" << false << Outcome::Made << QStringList{"bird.html"};
    QTest::newRow("same set") << QStringList{"set:bird"} << "bird" << false << Outcome::Refused
                              << QStringList{"bird.html"};
    QTest::newRow("same set, forced")
        << QStringList{"set:bird"} << "bird" << true << Outcome::Made << QStringList{"bird.html"};
    QTest::newRow("its page alone") << QStringList{"page:bird.html"} << "bird" << false
                                    << Outcome::Refused << QStringList{"bird.html"};
    QTest::newRow("its page alone, forced") << QStringList{"page:bird.html"} << "bird" << true
                                            << Outcome::Made << QStringList{"bird.html"};
    QTest::newRow("one of its tiles without a page")
        << QStringList{"tile:bird_07.gif"} << "bird" << false << Outcome::Refused << none;
    QTest::newRow("one of its tiles without a page, forced")
        << QStringList{"tile:bird_07.gif"} << "bird" << true << Outcome::Made
        << QStringList{"bird.html"};
    QTest::newRow("dangling link as its page")
        << QStringList{"link:images/bird.html"} << "bird" << false << Outcome::Refused << none;
    QTest::newRow("dangling link as its page, forced")
        << QStringList{"link:images/bird.html"} << "bird" << true << Outcome::Made
        << QStringList{"bird.html"};
    // prefixFor drops every ".html": these pages play bird_01.gif to bird_25.gif already.
    QTest::newRow("page with a doubled extension plays its tiles")
        << QStringList{"page:bird.html.html"} << "bird" << true << Outcome::Refused
        << QStringList{"bird.html.html"};
    QTest::newRow("page with .html inside its extension plays its tiles")
        << QStringList{"page:bi.htmlrd"} << "bird" << true << Outcome::Refused
        << QStringList{"bi.htmlrd"};
    // The case matters to prefixFor, and ".htm" is kept: their tiles have other names.
    QTest::newRow("upper-case extension is another set")
        << QStringList{"page:bird.HTML"} << "bird" << false << Outcome::Made
        << QStringList{"bird.HTML", "bird.html"};
    QTest::newRow("short extension is another set")
        << QStringList{"page:bird.htm"} << "bird" << false << Outcome::Made
        << QStringList{"bird.htm", "bird.html"};
    // Tiles are the prefix and exactly two digits, so a longer name never shares a tile.
    QTest::newRow("longer name beside") << QStringList{"set:a_0"} << "a" << false << Outcome::Made
                                        << QStringList{"a.html", "a_0.html"};
    QTest::newRow("shorter name beside") << QStringList{"set:a"} << "a_0" << false << Outcome::Made
                                         << QStringList{"a.html", "a_0.html"};
    QTest::newRow("trailing underscore beside")
        << QStringList{"set:bird_"} << "bird" << false << Outcome::Made
        << QStringList{"bird.html", "bird_.html"};
    QTest::newRow("other case beside") << QStringList{"set:Bird"} << "bird" << false
                                       << Outcome::Made << QStringList{"Bird.html", "bird.html"};
    QTest::newRow("hidden page is not a set") << QStringList{"page:.bird.html"} << "bird" << false
                                              << Outcome::Made << QStringList{"bird.html"};
    // rename() cannot put a file over a folder; --force must not try and fail half-way.
    QTest::newRow("folder where a tile goes") << QStringList{"folder:images/images/bird_03.gif"}
                                              << "bird" << true << Outcome::Refused << none;
    QTest::newRow("folder where the page goes")
        << QStringList{"folder:images/bird.html"} << "bird" << true << Outcome::Refused << none;
}

void TestMakeSet::existingLibraryContents() {
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(bool, force);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, listedAfter);

    QTemporaryDir library;
    QVERIFY(library.isValid());
    const slydra::test::FixtureLibrary fixture(library.path());
    QDir().mkpath(library.filePath("images/images"));
    for (const QString& item : before) {
        const QString kind = item.section(':', 0, 0);
        const QString what = item.section(':', 1);
        if (kind == "page") {
            fixture.addPage(what);
        } else if (kind == "set") {
            fixture.addSet(what, 1);
        } else if (kind == "tile") {
            QVERIFY(slydra::test::FixtureLibrary::writeSolidTile(
                library.filePath("images/images/" + what), 70, Qt::green));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(library.filePath(what)));
        } else if (kind == "link") {
            QVERIFY(QFile::link(library.filePath("nowhere"), library.filePath(what)));
        }
    }
    const slydra::test::FolderState was = slydra::test::folderState(library.path());

    const QImage picture = photo(100, 100);
    const MakeSetResult result = slydra::makeset::makeSet(picture, name, library.path(), force);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(PictureLibrary(library.path()).ListPictureSets(), listedAfter);

    const slydra::test::FolderState now = slydra::test::folderState(library.path());
    if (outcome == Outcome::Refused) {
        QCOMPARE(result.exitCode(), 2);
        QVERIFY(!result.message.contains('\n'));
        // Telling the player to use --force only where --force would help.
        QCOMPARE(result.message.contains("--force"), !force);
        QCOMPARE(now, was);
        return;
    }
    QVERIFY2(result, qPrintable(result.message));
    // Everything that is not a file of the new set is as it was, and nothing else appeared.
    const QStringList ours = setFiles(name);
    for (auto it = was.begin(); it != was.end(); ++it) {
        if (!ours.contains(it.key())) {
            QCOMPARE(now.value(it.key()), it.value());
        }
    }
    for (const QString& key : now.keys()) {
        QVERIFY2(was.contains(key) || ours.contains(key), qPrintable(key));
    }
    // The set loads whole and is the new picture, not a leftover tile.
    const std::vector<QImage> tiles = loadWithGame(library.path(), name + ".html");
    QCOMPARE(tiles.size(), std::size_t(25));
    const QImage board = expectedBoard(picture);
    for (int k = 1; k <= 25; ++k) {
        const QImage piece = board.copy((k - 1) % 5 * 70, (k - 1) / 5 * 70, 70, 70);
        QVERIFY2(channelError(tiles[static_cast<std::size_t>(k - 1)], piece).mean < 4.0,
                 qPrintable(QString::number(k)));
    }
}

void TestMakeSet::missingLibraryFolder() {
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString missing = parent.filePath("no-such-library");
    const MakeSetResult result = slydra::makeset::makeSet(photo(100, 100), "bird", missing, false);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.exitCode(), 1);
    QVERIFY(result.message.contains(missing));
    QVERIFY(!QFileInfo::exists(missing));

    // A file where the library should be is no library either.
    QFile file(parent.filePath("a-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(slydra::makeset::makeSet(photo(100, 100), "bird", file.fileName(), false).outcome,
             Outcome::Failed);
}

void TestMakeSet::aLibraryHeldByAnotherRun() {
    // Held as a run of another program holds it, for longer than any run waits.
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const QString pages = library.filePath("images");
    QVERIFY(QDir().mkpath(pages + "/images"));
    const int held = ::open(QFile::encodeName(pages).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    const slydra::test::FolderState before = slydra::test::folderState(library.path());

    const MakeSetResult result =
        slydra::makeset::makeSet(photo(100, 100), "bird", library.path(), false);
    QCOMPARE(result.outcome, Outcome::Failed);
    // This run knows only how long it waited itself.
    QVERIFY2(result.message.contains(pages) && result.message.contains("busy") &&
                 result.message.contains("this run waited 10 seconds"),
             qPrintable(result.message));
    QVERIFY2(!result.message.contains("has been"), qPrintable(result.message));
    QCOMPARE(slydra::test::folderState(library.path()), before);
}

void TestMakeSet::createsTheImageFoldersInAnEmptyLibrary() {
    QTemporaryDir library;
    QVERIFY(library.isValid());
    QVERIFY(slydra::makeset::makeSet(photo(100, 100), "first", library.path(), false));
    QStringList expected = setFiles("first");
    expected << "images"
             << "images/images";
    expected.sort();
    QCOMPARE(slydra::test::folderState(library.path()).keys(), expected);
}

void TestMakeSet::failureLeavesTheLibraryAsItWas_data() {
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QList<int>>("failingWrites");
    QTest::addColumn<QList<int>>("failingMoves");

    const QList<int> none;
    QTest::newRow("first tile cannot be written") << false << QList<int>{1} << none;
    QTest::newRow("middle tile cannot be written") << false << QList<int>{13} << none;
    QTest::newRow("last tile cannot be written") << false << QList<int>{25} << none;
    // Without an old set, the moves are the 50 tiles and then the page.
    QTest::newRow("first tile cannot be moved in") << false << none << QList<int>{1};
    QTest::newRow("last tile cannot be moved in") << false << none << QList<int>{50};
    QTest::newRow("page cannot be moved in") << false << none << QList<int>{51};

    QTest::newRow("replacing: tile cannot be written") << true << QList<int>{13} << none;
    // Replacing, the 26 old files (a set without tiles for dense screens) move aside first, page
    // first, then the 51 new ones come in.
    QTest::newRow("replacing: old page cannot be moved aside") << true << none << QList<int>{1};
    QTest::newRow("replacing: old tile cannot be moved aside") << true << none << QList<int>{14};
    QTest::newRow("replacing: last old tile cannot be moved aside")
        << true << none << QList<int>{26};
    QTest::newRow("replacing: first new tile cannot be moved in") << true << none << QList<int>{27};
    QTest::newRow("replacing: new page cannot be moved in") << true << none << QList<int>{77};
}

void TestMakeSet::failureLeavesTheLibraryAsItWas() {
    QFETCH(bool, replacing);
    QFETCH(QList<int>, failingWrites);
    QFETCH(QList<int>, failingMoves);

    QTemporaryDir library;
    QVERIFY(library.isValid());
    const slydra::test::FixtureLibrary fixture(library.path());
    fixture.addSet("other", 2);
    if (replacing) {
        fixture.addSet("bird", 1);
    }
    const slydra::test::FolderState was = slydra::test::folderState(library.path());
    const QStringList listed = PictureLibrary(library.path()).ListPictureSets();

    const MakeSetResult result =
        slydra::makeset::makeSet(photo(500, 400), "bird", library.path(), replacing,
                                 failingOps(failingWrites, failingMoves));
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.exitCode(), 1);
    QVERIFY2(result.message.contains("injected"), qPrintable(result.message));
    // Same files with the same bytes, and no work folder left behind.
    QCOMPARE(slydra::test::folderState(library.path()), was);
    QCOMPARE(PictureLibrary(library.path()).ListPictureSets(), listed);
}

void TestMakeSet::failedRestoreKeepsTheOldFiles() {
    // The new page cannot come in (move 77), and putting the old page back, the last of the 76
    // undoing moves (move 153), fails too: that page must not be lost with the work folder.
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const slydra::test::FixtureLibrary fixture(library.path());
    fixture.addSet("bird", 1);
    QFile oldPage(library.filePath("images/bird.html"));
    QVERIFY(oldPage.open(QIODevice::ReadOnly));
    const QByteArray oldPageBytes = oldPage.readAll();
    oldPage.close();

    int moves = 0;
    const MakeSetResult result = slydra::makeset::makeSet(photo(100, 100), "bird", library.path(),
                                                          true, failingOps({}, {77, 153}, &moves));
    QCOMPARE(moves, 153);
    QCOMPARE(result.outcome, Outcome::Failed);
    QVERIFY(!result.message.contains('\n'));

    // The old tiles are back; the old page is in the work folder the message names.
    QCOMPARE(loadWithGame(library.path(), "bird.html").size(), std::size_t(25));
    QVERIFY(!QFileInfo::exists(library.filePath("images/bird.html")));
    const QStringList work = QDir(library.filePath("images"))
                                 .entryList({".slydra-makeset-*"}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(work.size(), 1);
    const QString kept = library.filePath("images/" + work.first());
    QVERIFY2(result.message.contains(kept), qPrintable(result.message));
    QFile keptPage(kept + "/old/bird.html");
    QVERIFY(keptPage.open(QIODevice::ReadOnly));
    QCOMPARE(keptPage.readAll(), oldPageBytes);
}

void TestMakeSet::gameNeverSeesAHalfSet_data() {
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QList<int>>("failingMoves");
    QTest::newRow("new set") << false << QList<int>();
    QTest::newRow("new set, page fails") << false << QList<int>{51};
    QTest::newRow("replacing") << true << QList<int>();
    QTest::newRow("replacing, new page fails") << true << QList<int>{77};
}

void TestMakeSet::gameNeverSeesAHalfSet() {
    // A game started while the tool runs reads the library at any moment between two moves:
    // whenever it lists the set, the set must load whole, and all old or all new.
    QFETCH(bool, replacing);
    QFETCH(QList<int>, failingMoves);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const slydra::test::FixtureLibrary fixture(library.path());
    QDir().mkpath(fixture.tilesFolder());
    if (replacing) {
        fixture.addSet("bird", 1);
    }
    const slydra::test::FolderState old = slydra::test::folderState(library.path());
    const QStringList tiles = setFiles("bird").mid(1);

    QStringList seen;  // what the game would have found wrong, by move
    int moves = 0;
    const FileOps faulty = failingOps({}, failingMoves);
    FileOps ops = faulty;
    ops.move = [&](const QString& from, const QString& to) {
        auto error = faulty.move(from, to);
        ++moves;
        const PictureLibrary game(library.path());
        if (!game.ListPictureSets().contains("bird.html")) {
            return error;
        }
        slydra::board::ImageList list;
        if (game.loadWholeSet(list, "bird_")) {
            seen.append(QStringLiteral("after move %1 the set does not load").arg(moves));
            return error;
        }
        const slydra::test::FolderState now = slydra::test::folderState(library.path());
        const auto oldTiles = std::count_if(tiles.begin(), tiles.end(), [&](const QString& t) {
            return old.contains(t) && now.value(t) == old.value(t);
        });
        if (oldTiles != 0 && oldTiles != 25) {
            seen.append(QStringLiteral("after move %1 the set mixes %2 old tiles with new ones")
                            .arg(moves)
                            .arg(oldTiles));
        }
        return error;
    };
    const MakeSetResult result =
        slydra::makeset::makeSet(photo(100, 100), "bird", library.path(), replacing, ops);
    QCOMPARE(bool(result), failingMoves.isEmpty());
    QVERIFY(moves > 0);
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join("; ")));
}

void TestMakeSet::tilesFolderOnAnotherFileSystem() {
    // The tiles folder a link to a tmpfs: no file may have to cross from one to the other.
    QTemporaryDir library;
    QTemporaryDir elsewhere("/dev/shm/slydra-tiles-XXXXXX");
    if (!library.isValid() || !elsewhere.isValid()) {
        QSKIP("no /dev/shm to hold the tiles");
    }
    struct stat here {};
    struct stat there {};
    QCOMPARE(::stat(QFile::encodeName(library.path()).constData(), &here), 0);
    QCOMPARE(::stat(QFile::encodeName(elsewhere.path()).constData(), &there), 0);
    if (here.st_dev == there.st_dev) {
        QSKIP("/dev/shm is on the same file system as the temporary folder");
    }
    QVERIFY(QDir(library.path()).mkdir("images"));
    QVERIFY(QFile::link(elsewhere.path(), library.filePath("images/images")));

    for (const bool force : {false, true}) {
        const MakeSetResult made =
            slydra::makeset::makeSet(photo(300, 200 + 100 * force), "bird", library.path(), force);
        QVERIFY2(made, qPrintable(made.message));
        QCOMPARE(loadWithGame(library.path(), "bird.html").size(), std::size_t(25));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files).size(), 50);
    }
    const MakeSetResult removed = slydra::makeset::removeSet("bird", library.path());
    QVERIFY2(removed, qPrintable(removed.message));
    QCOMPARE(PictureLibrary(library.path()).ListPictureSets(), QStringList());
    QCOMPARE(
        QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TestMakeSet::earlierToolsWorkIsUndone_data() {
    // The earlier tool worked in one folder beside the pages, with new/ and old/ in it, and
    // moved the old set aside, page first, before the new one came in.
    QTest::addColumn<int>("movedAside");  // of the old set's 26 files, page first
    QTest::addColumn<int>("newTilesIn");
    QTest::newRow("killed while it wrote") << 0 << 0;
    QTest::newRow("killed as the old set went aside") << 12 << 0;
    QTest::newRow("killed as the new tiles came in") << 26 << 9;
}

void TestMakeSet::earlierToolsWorkIsUndone() {
    QFETCH(int, movedAside);
    QFETCH(int, newTilesIn);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const slydra::test::FixtureLibrary fixture(library.path());
    fixture.addSet("bird", 1);
    const slydra::test::FolderState was = slydra::test::folderState(library.path());
    const QString work = library.filePath("images/.slydra-makeset-Ab12Cd/");
    QVERIFY(QDir().mkpath(work + "new") && QDir().mkpath(work + "old"));
    const QStringList files =
        setFiles("bird").filter(QRegularExpression("^images/(images/)?bird_\\d\\d\\.gif$|html$"));
    QCOMPARE(files.size(), 26);
    for (int i = 0; i < movedAside; ++i) {
        QVERIFY(QFile::rename(library.filePath(files[i]),
                              work + "old/" + QFileInfo(files[i]).fileName()));
    }
    for (int k = 1; k <= newTilesIn; ++k) {
        QVERIFY(slydra::test::FixtureLibrary::writeSolidTile(fixture.tileFile("bird_", k), 70,
                                                             Qt::black));
    }
    QFile half(work + "new/bird_20.gif");
    QVERIFY(half.open(QIODevice::WriteOnly) && half.write("GIF89a") == 6);
    half.close();

    // Any run that writes settles it first; one that only checks will do.
    const MakeSetResult check = slydra::makeset::checkTarget("owl", library.path(), false);
    QVERIFY2(check, qPrintable(check.message));
    QCOMPARE(slydra::test::folderState(library.path()), was);
}

void TestMakeSet::removesAllOrNothing_data() {
    QTest::addColumn<QList<int>>("failingMoves");
    QTest::addColumn<bool>("removed");
    // The page goes first, then the 50 tiles.
    QTest::newRow("removed") << QList<int>() << true;
    QTest::newRow("page cannot be moved") << QList<int>{1} << false;
    QTest::newRow("a tile cannot be moved") << QList<int>{20} << false;
    QTest::newRow("the last tile cannot be moved") << QList<int>{51} << false;
}

void TestMakeSet::removesAllOrNothing() {
    QFETCH(QList<int>, failingMoves);
    QFETCH(bool, removed);
    QTemporaryDir library;
    QVERIFY(library.isValid());
    slydra::test::FixtureLibrary(library.path()).addSet("other", 2);
    const slydra::test::FolderState without = slydra::test::folderState(library.path());
    QVERIFY(slydra::makeset::makeSet(photo(100, 100), "bird", library.path(), false));
    const slydra::test::FolderState with = slydra::test::folderState(library.path());

    const MakeSetResult result =
        slydra::makeset::removeSet("bird", library.path(), failingOps({}, failingMoves));
    QCOMPARE(bool(result), removed);
    QCOMPARE(slydra::test::folderState(library.path()), removed ? without : with);
    if (!removed) {
        QVERIFY2(result.message.contains("injected"), qPrintable(result.message));
    }
    // No such set: refused, and nothing changes.
    const MakeSetResult again = slydra::makeset::removeSet("crow", library.path());
    QCOMPARE(again.outcome, Outcome::Refused);
    QVERIFY2(again.message.contains("crow"), qPrintable(again.message));
}

void TestMakeSet::readsPictures_data() {
    // Written by Qt in `format`; or, with no format, `bytes` are the file; or the path is a
    // folder or nothing at all.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");

    QTest::newRow("PNG") << QByteArray("png") << QByteArray() << true;
    QTest::newRow("JPEG") << QByteArray("jpg") << QByteArray() << true;
    QTest::newRow("GIF") << QByteArray("gif") << QByteArray() << true;
    QTest::newRow("BMP") << QByteArray("bmp") << QByteArray() << true;
    QTest::newRow("text") << QByteArray() << QByteArray("just some words\n") << false;
    QTest::newRow("empty file") << QByteArray() << QByteArray() << false;
    QTest::newRow("PNG cut short") << QByteArray() << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    // A header is all it takes to ask for 40000 x 40000 pixels, 6 GiB of memory.
    QTest::newRow("absurd size") << QByteArray() << QByteArray("P6\n40000 40000\n255\n") << false;
    QTest::newRow("no such file") << QByteArray("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray("folder") << QByteArray() << false;
}

void TestMakeSet::readsPictures() {
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("picture");
    if (format == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (format == "missing") {
        // nothing is made at the path
    } else if (format == "gif") {
        // Qt reads GIF but cannot write it.
        QVERIFY(!slydra::gif::writeGif(photo(200, 150), path));
    } else if (!format.isEmpty()) {
        QImageWriter writer(path, format);
        QVERIFY2(writer.write(photo(200, 150).convertToFormat(QImage::Format_RGB32)),
                 qPrintable(writer.errorString()));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The decoders' limit is the whole process's and is set once, by each program's main: a
    // reader that set it too would race every thread decoding meanwhile.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(limit + 1);
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    const slydra::makeset::PictureRead read = slydra::makeset::readPicture(path);
    QCOMPARE(QImageReader::allocationLimit(), limit + 1);
    QCOMPARE(bool(read), readable);
    if (readable) {
        QCOMPARE(read.image.size(), QSize(200, 150));
    } else {
        QVERIFY(read.error.contains(path));
        QVERIFY(!read.error.contains('\n'));
    }
}

void TestMakeSet::exifOrientationIsApplied() {
    // A camera held upright stores the picture on its side and says so in EXIF.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("upright.jpg");
    QImageWriter writer(path, "jpg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(photo(300, 200).convertToFormat(QImage::Format_RGB32)));
    const slydra::makeset::PictureRead read = slydra::makeset::readPicture(path);
    QVERIFY2(read, qPrintable(read.error));
    QCOMPARE(read.image.size(), QSize(200, 300));
}

void TestMakeSet::damagedJpegsAreRefused_data() {
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");  // empty: read as it is
    for (const bool progressive : {false, true}) {
        const QString kind = progressive ? "progressive, " : "baseline, ";
        QTest::newRow(qPrintable(kind + "whole")) << progressive << "none"
                                                  << "";
        QTest::newRow(qPrintable(kind + "cut in half")) << progressive << "half"
                                                        << "cut short";
        QTest::newRow(qPrintable(kind + "last bytes lost")) << progressive << "end"
                                                            << "cut short";
        // The header claims 100 megapixels over the data of 600 x 400.
        QTest::newRow(qPrintable(kind + "header claims 10000 x 10000")) << progressive << "claims"
                                                                        << "cut short";
    }
}

void TestMakeSet::damagedJpegsAreRefused() {
    QFETCH(bool, progressive);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    QVERIFY(writer.write(photo(600, 400).convertToFormat(QImage::Format_RGB32)));
    QByteArray bytes = buffer.data();
    if (damage == "half") {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == "end") {
        bytes.chop(200);
    } else if (damage == "claims") {
        // The frame header: FF C0 (baseline) or FF C2 (progressive), its length, the sample
        // precision, then the height and the width.
        const qsizetype frame = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
        QVERIFY(frame > 0);
        for (const qsizetype at : {frame + 5, frame + 7}) {
            bytes[at] = char(10000 >> 8);
            bytes[at + 1] = char(10000 & 0xFF);
        }
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("photo.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    const slydra::makeset::PictureRead read = slydra::makeset::readPicture(path);
    if (reason.isEmpty()) {
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(read.image.size(), QSize(600, 400));
        return;
    }
    QVERIFY(!read);
    QVERIFY2(read.error.contains(path) && read.error.contains(reason), qPrintable(read.error));
    QVERIFY(!read.error.contains('\n'));
}

void TestMakeSet::largePicturesAreDecodedSmallButCutAlike_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");    // as stored in the file
    QTest::addColumn<bool>("rotated");  // EXIF says: turn a quarter to stand upright
    QTest::addColumn<int>("crop");
    QTest::addColumn<QSize>("decoded");  // upright, as readPicture gives it

    using slydra::makeset::Crop;
    QTest::newRow("JPEG landscape")
        << QByteArray("jpg") << QSize(3000, 1600) << false << int(Crop::Centre) << QSize(1313, 700);
    QTest::newRow("JPEG portrait, upright by EXIF")
        << QByteArray("jpg") << QSize(3000, 1600) << true << int(Crop::Centre) << QSize(700, 1313);
    QTest::newRow("JPEG, the left square")
        << QByteArray("jpg") << QSize(3001, 1500) << false << int(Crop::Left) << QSize(1400, 700);
    QTest::newRow("PNG, the bottom square")
        << QByteArray("png") << QSize(1500, 2900) << false << int(Crop::Bottom) << QSize(700, 1353);
    // Not far larger than a set needs: read whole.
    QTest::newRow("JPEG twice the set") << QByteArray("jpg") << QSize(1400, 1500) << false
                                        << int(Crop::Centre) << QSize(1400, 1500);
}

void TestMakeSet::largePicturesAreDecodedSmallButCutAlike() {
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, rotated);
    QFETCH(int, crop);
    QFETCH(QSize, decoded);
    const auto chosen = static_cast<slydra::makeset::Crop>(crop);

    // The picture as the player sees it, margins marked, cropped where `crop` says.
    const QSize upright = rotated ? size.transposed() : size;
    QImage seen = photo(upright.width(), upright.height()).convertToFormat(QImage::Format_RGB32);
    if (chosen != slydra::makeset::Crop::Centre) {
        // Only the chosen square keeps the picture; the rest becomes margin.
        const QImage square = slydra::makeset::squareOf(seen, chosen);
        const QImage centre = slydra::makeset::squareOf(seen, slydra::makeset::Crop::Centre);
        seen.fill(kMargin);
        const int side = square.width();
        const QPoint at = chosen == slydra::makeset::Crop::Left    ? QPoint(0, 0)
                          : chosen == slydra::makeset::Crop::Right ? QPoint(seen.width() - side, 0)
                          : chosen == slydra::makeset::Crop::Top   ? QPoint(0, 0)
                                                                 : QPoint(0, seen.height() - side);
        QPainter(&seen).drawImage(at, centre);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("big." + format);
    QImageWriter writer(path, format);
    if (rotated) {
        // Stored on its side, as a camera held upright stores it.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        seen = seen.transformed(QTransform().rotate(-90));
    }
    QVERIFY2(writer.write(seen), qPrintable(writer.errorString()));
    if (rotated) {
        seen = seen.transformed(QTransform().rotate(90));
    }

    const slydra::makeset::PictureRead read = slydra::makeset::readPicture(path);
    QVERIFY2(read, qPrintable(read.error));
    QCOMPARE(read.image.size(), decoded);

    // The tiles cut from what was read small are those of the whole picture.
    const std::vector<QImage> fast =
        slydra::makeset::cutTiles(slydra::makeset::squareOf(read.image, chosen));
    const std::vector<QImage> whole =
        slydra::makeset::cutTiles(slydra::makeset::squareOf(seen, chosen));
    for (std::size_t k = 0; k < fast.size(); ++k) {
        QVERIFY2(!contains(fast[k], kMargin, 40), qPrintable(QString::number(k + 1)));
        // JPEG's own losses come on top of the scaling's.
        QVERIFY2(channelError(fast[k], whole[k]).mean < 3.0, qPrintable(QString::number(k + 1)));
    }
}

void TestMakeSet::namesFromFiles_data() {
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("name");
    QTest::newRow("valid as it is") << "cat_2024-05"
                                    << "cat_2024-05";
    QTest::newRow("spaces and dots") << "my cat.v2"
                                     << "my-cat-v2";
    QTest::newRow("accents, one dash each") << QString::fromUtf8("Ça été") << "-a--t-";
    QTest::newRow("outside the BMP, one dash") << QString::fromUtf8("a\U0001F408b") << "a-b";
    QTest::newRow("a line break") << "a\nb"
                                  << "a-b";
    QTest::newRow("cut to 64") << QString(70, 'x') << QString(64, 'x');
    QTest::newRow("empty") << ""
                           << "picture";
}

void TestMakeSet::namesFromFiles() {
    QFETCH(QString, baseName);
    QFETCH(QString, name);
    QCOMPARE(slydra::makeset::validNameFrom(baseName), name);
    QVERIFY(!slydra::makeset::validateName(name));
}

void TestMakeSet::freeNames_data() {
    // "set:N" a set, "page:F" a page, "tile:F" a lone tile, "link:F" a dangling link among the
    // pages, all in the first library; "other:N" a set in the second.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("free");
    const QString long64(64, 'x');
    QTest::newRow("free") << QStringList() << "cat"
                          << "cat";
    QTest::newRow("taken") << QStringList{"set:cat"} << "cat"
                           << "cat-2";
    QTest::newRow("taken twice") << QStringList{"set:cat", "set:cat-2"} << "cat"
                                 << "cat-3";
    QTest::newRow("a gap is used") << QStringList{"set:cat", "set:cat-3"} << "cat"
                                   << "cat-2";
    QTest::newRow("a lone tile takes it") << QStringList{"tile:cat_09.gif"} << "cat"
                                          << "cat-2";
    QTest::newRow("a lone sharper tile takes it") << QStringList{"tile:cat_25@2x.gif"} << "cat"
                                                  << "cat-2";
    QTest::newRow("a 26th tile is none of its") << QStringList{"tile:cat_26.gif"} << "cat"
                                                << "cat";
    QTest::newRow("a tile of another name") << QStringList{"tile:cat-x_01.gif"} << "cat"
                                            << "cat";
    QTest::newRow("a dangling link as its page") << QStringList{"link:cat.html"} << "cat"
                                                 << "cat-2";
    QTest::newRow("a page that plays its tiles") << QStringList{"page:cat.html.html"} << "cat"
                                                 << "cat-2";
    QTest::newRow("in the other library") << QStringList{"other:cat"} << "cat"
                                          << "cat-2";
    QTest::newRow("other case is free") << QStringList{"set:Cat"} << "cat"
                                        << "cat";
    QTest::newRow("within 64") << QStringList{"set:" + long64} << long64 << QString(62, 'x') + "-2";
    QTest::newRow("within 64, tenth") << [&] {
        QStringList sets{"set:" + long64};
        for (int n = 2; n <= 9; ++n) {
            sets << "set:" + QString(62, 'x') + QStringLiteral("-%1").arg(n);
        }
        return sets;
    }() << long64 << QString(61, 'x') + "-10";
}

void TestMakeSet::freeNames() {
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, free);
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    for (const QString& item : before) {
        const QString kind = item.section(':', 0, 0);
        const QString what = item.section(':', 1);
        const slydra::test::FixtureLibrary fixture(kind == "other" ? second.path() : first.path());
        if (kind == "page") {
            fixture.addPage(what);
        } else if (kind == "link") {
            QVERIFY(QDir().mkpath(first.filePath("images")));
            QVERIFY(QFile::link(first.filePath("nothing-here"), first.filePath("images/" + what)));
        } else if (kind == "tile") {
            QDir().mkpath(fixture.tilesFolder());
            QFile tile(fixture.tilesFolder() + "/" + what);
            QVERIFY(tile.open(QIODevice::WriteOnly));
        } else {
            fixture.addPage(what + ".html");
        }
    }
    QCOMPARE(slydra::makeset::freeSetName(name, {first.path(), second.path()}), free);
}

void TestMakeSet::crops_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");  // of the square, in the picture
    QTest::newRow("centre of a wide one") << "centre" << QSize(300, 100) << QPoint(100, 0);
    QTest::newRow("left") << "left" << QSize(300, 100) << QPoint(0, 0);
    QTest::newRow("right") << "right" << QSize(300, 100) << QPoint(200, 0);
    QTest::newRow("top") << "top" << QSize(100, 300) << QPoint(0, 0);
    QTest::newRow("bottom") << "bottom" << QSize(100, 300) << QPoint(0, 200);
    // Across the picture's length there is nothing to choose: the square is centred.
    QTest::newRow("top of a wide one") << "top" << QSize(300, 100) << QPoint(100, 0);
    QTest::newRow("left of a tall one") << "left" << QSize(100, 301) << QPoint(0, 100);
}

void TestMakeSet::crops() {
    QFETCH(QString, word);
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    // Every pixel its own colour, so the square's place shows in its first pixel.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        }
    }
    const std::optional<slydra::makeset::Crop> crop = slydra::makeset::cropNamed(word);
    QVERIFY(crop);
    const QImage square = slydra::makeset::squareOf(picture, *crop);
    const int side = std::min(size.width(), size.height());
    QCOMPARE(square.size(), QSize(side, side));
    QCOMPARE(square.pixel(0, 0), picture.pixel(corner));
    QVERIFY(!slydra::makeset::cropNamed("center"));
}

void TestMakeSet::setFromAPictureFile() {
    // The player's library does not exist yet; the program's holds a "cat" already, and the
    // name is not the player's to shadow without asking.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString player = home.filePath("share/slydra");
    const QString program = home.filePath("program");
    slydra::test::FixtureLibrary(program).addSet("cat", 1);
    const QString path = home.filePath("cat.jpg");
    QVERIFY(photo(400, 300).convertToFormat(QImage::Format_RGB32).save(path));

    const slydra::makeset::MadeFromPicture first =
        slydra::makeset::makeSetFromPicture(path, player, {program});
    QVERIFY2(first, qPrintable(first.message));
    QCOMPARE(first.name, "cat-2");
    QVERIFY(first.warning.isEmpty());
    const slydra::makeset::MadeFromPicture second =
        slydra::makeset::makeSetFromPicture(path, player, {program});
    QCOMPARE(second.name, "cat-3");
    QCOMPARE(PictureLibrary(player).ListPictureSets(), (QStringList{"cat-2.html", "cat-3.html"}));
    QCOMPARE(loadWithGame(player, "cat-3.html").size(), std::size_t(25));
    QCOMPARE(PictureLibrary(program).ListPictureSets(), QStringList{"cat.html"});
}

void TestMakeSet::setFromAPictureFileRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("too small") << "small.png"
                               << "at least 70 x 70";
    QTest::newRow("not a picture") << "notes.txt"
                                   << "format";
    QTest::newRow("no such file") << "missing.png"
                                  << "no such file";
    QTest::newRow("a folder") << "folder.png"
                              << "not a regular file";
}

void TestMakeSet::setFromAPictureFileRefused() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(photo(69, 300).save(home.filePath("small.png")));
    QFile notes(home.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("words\n") == 6);
    notes.close();
    QVERIFY(QDir(home.path()).mkdir("folder.png"));
    const QString player = home.filePath("share/slydra");

    const slydra::makeset::MadeFromPicture made =
        slydra::makeset::makeSetFromPicture(home.filePath(file), player);
    QVERIFY(!made);
    QVERIFY(made.name.isEmpty());
    QVERIFY2(made.message.contains(home.filePath(file)), qPrintable(made.message));
    QVERIFY2(made.message.contains(reason), qPrintable(made.message));
    QVERIFY(!made.message.contains('\n'));
    QVERIFY(!QFileInfo::exists(player));
}

QTEST_GUILESS_MAIN(TestMakeSet)
#include "tst_make_set.moc"
