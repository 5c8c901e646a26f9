// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gif_bytes.h"
#include "library_fixture.h"
#include "pictures/gif_decoder.h"
#include "pictures/picture_library.h"

#ifdef SLYDRA_HAVE_GIFWRITER
#include "setmaker/gif_writer.h"
#endif

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using slydra::board::ImageList;
using slydra::pictures::PictureLibrary;
using slydra::pictures::SetLoadFailure;
using slydra::pictures::TilePicture;
using slydra::pictures::test::GifFrame;
using namespace slydra::pictures::test;

namespace {

// Pictures for the decoding tables, written as rows of characters: a digit d is colour d of
// kDigitColours (and, in a frame's pixels, palette index d), '.' is clear.
QRgb digitColour(int d) {
    // Red rises by 23 with each digit, so the ten colours all differ. For d from 0 to 9 red ends
    // at 227 and green at 41, both within a byte; blue is wrapped. Digit 3 gives red 89, green 167
    // and blue 270 % 256 = 14.
    return qRgb(20 + 23 * d, 230 - 21 * d, (90 * d) % 256);
}

// Entry i holds the colour of digit (i + shift) % 10. With a shift of 5, index 0 shows colour 5
// and index 1 colour 6, so a picture decoded with the wrong palette shows other digits than
// expected.
QVector<QRgb> digitPalette(int shift = 0) {
    QVector<QRgb> palette;
    for (int i = 0; i < 10; ++i) {
        palette << digitColour((i + shift) % 10);
    }
    return palette;
}

// Builds a frame from rows of digits, each digit being a palette index. The width comes from the
// first row, so all rows must be equally long and there must be at least one. A '.' cannot be used
// here: its digit value is -1, which would become index 255. Clear pixels are made by setting the
// frame's transparent index afterwards.
GifFrame frameOf(QPoint at, const QStringList& rows) {
    QVector<std::uint8_t> pixels;
    for (const QString& row : rows) {
        for (const QChar c : row) {
            pixels << static_cast<std::uint8_t>(c.digitValue());
        }
    }
    return GifFrame(QRect(at, QSize(int(rows.first().size()), int(rows.size()))), pixels);
}

// The differences between a decoded picture and the rows it should show, one a line.
QString differences(const QImage& image, const QStringList& rows) {
    const QSize size(int(rows.first().size()), int(rows.size()));
    if (image.size() != size) {
        // Stops here because the loops below take their bounds from the expected rows and would
        // read outside a smaller image.
        return QStringLiteral("size %1 x %2").arg(image.width()).arg(image.height());
    }
    QStringList wrong;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QChar want = rows[y][x];
            const QRgb got = image.pixel(x, y);
            // A clear pixel needs only an alpha of 0, whatever colour lies beneath it. A drawn one
            // has to match in full, with an alpha of 255.
            const bool right = want == u'.' ? qAlpha(got) == 0
                                            : got == (digitColour(want.digitValue()) | 0xFF000000);
            if (!right) {
                wrong << QStringLiteral("(%1, %2) is %3, not %4")
                             .arg(x)
                             .arg(y)
                             .arg(got, 8, 16, QLatin1Char('0'))
                             .arg(want);
            }
        }
    }
    return wrong.join(u'\n');
}

}  // namespace

// Tests the way from GIF bytes to pictures in the game's list. Most tests write a library into a
// temporary folder, spoil part of it, load it into a list that may already hold pictures, and
// compare layout(list) with a short text. That text gives the runs in list order: "a1-4 s1 a6-25"
// means tiles 1 to 4, then the first picture held before, then tiles 6 to 25. The letter tells the
// source, because sets 1 and 2 are written in different colours.
class TestTileLoading : public QObject {
    Q_OBJECT

private slots:
    void startupLoadPassesOverUnreadableTiles_data();
    void startupLoadPassesOverUnreadableTiles();
    void startupLoadsStackInFront();
    void wholeSetGoesInFront_data();
    void wholeSetGoesInFront();
    void badTileIsRefusedClearly_data();
    void badTileIsRefusedClearly();
    void tileIsTakenAsItIs_data();
    void tileIsTakenAsItIs();
    void largeTileIsScaledDownSmoothly();
    void tileIsDecodedAsDrawn_data();
    void tileIsDecodedAsDrawn();
    void frameOutsideItsScreenIsRefused_data();
    void frameOutsideItsScreenIsRefused();
    void shippedTilesDecodeAsQtDecodesThem();
    void failedAllocationIsReportedAsSuch_data();
    void failedAllocationIsReportedAsSuch();
    void listedPageLoadsItsSet_data();
    void listedPageLoadsItsSet();
    void setsComeFromBothLibraries_data();
    void setsComeFromBothLibraries();
    void aBrokenCopyOfThePlayersGivesWayToTheProgramsSet_data();
    void aBrokenCopyOfThePlayersGivesWayToTheProgramsSet();
    void sharperTilesAreTakenTileByTile_data();
    void sharperTilesAreTakenTileByTile();
    void atRatioOneNoSharperTileIsOpened();
    void decodedOnFirstUseTakesTheSharperPicture_data();
    void decodedOnFirstUseTakesTheSharperPicture();
    void failureMessageNamesSetTileAndReason();
    void failureMessageShowsAnyNameOnOneSaneLine_data();
    void failureMessageShowsAnyNameOnOneSaneLine();
    void tilesFromOurGifWriterLoad();
};

void TestTileLoading::startupLoadPassesOverUnreadableTiles_data() {
    QTest::addColumn<int>("startCount");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QString>("expected");

    // "a" are the set's tiles, "s" the pictures the list held before the load.
    QTest::newRow("all present") << 25 << QList<int>{} << "a1-25 s1-25";
    // Each skip leaves the picture behind it where the tile should have gone.
    QTest::newRow("tile 5 missing") << 25 << QList<int>{5} << "a1-4 s1 a6-25 s2-25";
    // Tile k goes to position k. Tile 1 is skipped, so s1 stays first; tiles 2 to 24 go in behind
    // it and push the rest back; tile 25 is skipped too, which leaves s2 at position 25. The list
    // ends with 25 + 23 = 48 pictures.
    QTest::newRow("first and last missing") << 25 << QList<int>{1, 25} << "s1 a2-24 s2-25";
    QTest::newRow("two in a row missing") << 25 << QList<int>{3, 4} << "a1-2 s1-2 a5-25 s3-25";
    // The missing column is empty here because the test writes no set at all for this row, so
    // there is nothing to remove.
    QTest::newRow("none present") << 25 << QList<int>{} << "s1-25";
    QTest::newRow("empty list, all present") << 0 << QList<int>{} << "a1-25";
    // With nothing behind the gap, no later tile has a position to go to.
    QTest::newRow("empty list, tile 1 missing") << 0 << QList<int>{1} << "";
    // Position 2 is one past the end of a list of one, which is still a valid place to insert.
    // Tile 2 goes there and each later tile finds the list just long enough.
    QTest::newRow("one picture, tile 1 missing") << 1 << QList<int>{1} << "s1 a2-25";
}

void TestTileLoading::startupLoadPassesOverUnreadableTiles() {
    QFETCH(int, startCount);
    QFETCH(QList<int>, missing);
    QFETCH(QString, expected);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    // The row is recognised by its tag. If the tag is renamed only in the table, the set gets
    // written and the expected "s1-25" no longer holds.
    if (QByteArray(QTest::currentDataTag()) != "none present") {
        QVERIFY(fixture.writeSet(QStringLiteral("bird_"), 1));
    }
    for (const int k : missing) {
        QVERIFY(QFile::remove(fixture.tilePath(QStringLiteral("bird_"), k)));
    }
    ImageList list;
    fillStart(list, startCount);

    fixture.library().LoadTileSet(list, QStringLiteral("bird_"), true);
    QCOMPARE(layout(list), expected);
}

void TestTileLoading::startupLoadsStackInFront() {
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeSet(QStringLiteral("first_"), 1));
    QVERIFY(fixture.writeSet(QStringLiteral("second_"), 2));
    ImageList list;
    fillStart(list, 25);

    // Both loads go into the same list. The second set again starts at position 1, so it pushes
    // the first set back as a block, just as the first pushed back the pictures from before.
    const PictureLibrary library = fixture.library();
    library.LoadTileSet(list, QStringLiteral("first_"), true);
    library.LoadTileSet(list, QStringLiteral("second_"), true);
    QCOMPARE(list.ListImages.Count(), 75);
    QCOMPARE(layout(list), QStringLiteral("b1-25 a1-25 s1-25"));
}

// Both rows expect the same list: a set loaded whole through either call stands in front, in
// order, with the earlier pictures behind it.
void TestTileLoading::wholeSetGoesInFront_data() {
    QTest::addColumn<bool>("throughLoadTileSet");
    QTest::newRow("loadWholeSet") << false;
    QTest::newRow("LoadTileSet without skipping") << true;
}

void TestTileLoading::wholeSetGoesInFront() {
    QFETCH(bool, throughLoadTileSet);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeSet(QStringLiteral("bird_"), 1));
    ImageList list;
    fillStart(list, 25);

    const PictureLibrary library = fixture.library();
    if (throughLoadTileSet) {
        library.LoadTileSet(list, QStringLiteral("bird_"), false);
    } else {
        const std::optional<SetLoadFailure> failure =
            library.loadWholeSet(list, QStringLiteral("bird_"));
        // The message may be built even when the check passes, so it asks again whether there is a
        // failure before reading its reason.
        QVERIFY2(!failure, qPrintable(failure ? failure->reason : QString()));
    }
    QCOMPARE(layout(list), QStringLiteral("a1-25 s1-25"));
}

void TestTileLoading::badTileIsRefusedClearly_data() {
    QTest::addColumn<Bad>("kind");
    QTest::addColumn<QString>("keyword");

    // Each keyword is a piece of the reason the player is shown, so a row fails both when the tile
    // is accepted and when it is refused for something other than the fault staged.
    QTest::newRow("missing") << Bad::Missing << "is missing";
    QTest::newRow("directory") << Bad::Directory << "is not a regular file";
    // Opening a FIFO for reading blocks until a writer comes: this row finishing is the proof
    // that it is never opened.
    QTest::newRow("FIFO") << Bad::Fifo << "is not a regular file";
    // Links are followed before the kind of file is judged: this one is refused for what it leads
    // to, and the dangling one below counts as missing.
    QTest::newRow("symlink to a FIFO") << Bad::LinkToFifo << "is not a regular file";
    QTest::newRow("dangling symlink") << Bad::DanglingLink << "is missing";
    QTest::newRow("no read permission") << Bad::NoReadPermission << "permission denied";
    QTest::newRow("zero bytes") << Bad::Empty << "is empty";
    // Qt decodes the first half of such a file and reports no error.
    QTest::newRow("cut short in the picture data") << Bad::CutShortInData << "cut short";
    QTest::newRow("cut short before the trailer") << Bad::CutShortBeforeTrailer << "cut short";
    QTest::newRow("header only") << Bad::HeaderOnly << "cut short";
    QTest::newRow("corrupted picture data") << Bad::CorruptData << "not a readable GIF picture";
    // Qt decodes what there is, fills the rest and reports no error.
    QTest::newRow("picture data ending early inside whole blocks")
        << Bad::EndsEarlyInBlocks << "not a readable GIF picture (its picture data is damaged";
    QTest::newRow("unknown block") << Bad::UnknownBlock << "not a readable GIF picture";
    QTest::newRow("text") << Bad::Text << "not a readable GIF picture";
    // Only GIF is accepted under a .gif name, whatever else Qt could decode.
    QTest::newRow("PNG under a .gif name") << Bad::PngUnderGifName << "not a readable GIF picture";
    // The size in the message shows that the file was refused for the dimensions it declares. At
    // four bytes a pixel, 60000 x 60000 would need about 13 GiB.
    QTest::newRow("screen of 60000 x 60000") << Bad::ScreenTooLarge << "60000 x 60000 pixels";
    QTest::newRow("frame of 60000 x 60000") << Bad::FrameTooLarge << "60000 x 60000 pixels";
    // The limit holds for each side on its own. This picture has only 1025 pixels in all, far
    // fewer than the 1024 x 1024 allowed, and is still refused for its width.
    QTest::newRow("one column too wide")
        << Bad::OneColumnTooWide << "1025 x 1 pixels, larger than the 1024 x 1024 allowed";
    // 799 bytes that would decode to 64 MiB.
    QTest::newRow("4096 x 4096 screen around a 1 x 1 frame")
        << Bad::ScreenBomb << "4096 x 4096 pixels, larger than the 1024 x 1024 allowed";
    QTest::newRow("frame outside its screen")
        << Bad::FrameOutsideScreen << "its picture lies outside its screen";
    // Only the first frame is shown, but the whole file must be sound.
    QTest::newRow("cut short in the second frame") << Bad::SecondFrameCutShort << "cut short";
    QTest::newRow("second frame of 60000 x 60000")
        << Bad::SecondFrameTooLarge << "60000 x 60000 pixels";
    // Each frame costs giflib a record: a few MiB of tiny frames would cost hundreds of MiB.
    QTest::newRow("257 frames") << Bad::ManyFrames << "it holds more than 256 frames";
    QTest::newRow("100 MiB file") << Bad::HugeSparseFile << "larger than 16 MiB";
    // Goes over the limit by the least possible amount, where the row above is far beyond it.
    QTest::newRow("one byte over 16 MiB") << Bad::JustOverSizeCap << "larger than 16 MiB";
}

// Puts one bad tile, number 7, into an otherwise good set and loads it in three ways. The start-up
// load must pass over it, loadWholeSet must refuse the set and name the tile, and LoadTileSet
// without skipping must leave the list as it was.
void TestTileLoading::badTileIsRefusedClearly() {
    QFETCH(Bad, kind);
    QFETCH(QString, keyword);
    // The permission check does not bind root, so the tile would load and the row would fail for
    // no fault of the loader.
    if (kind == Bad::NoReadPermission && ::geteuid() == 0) {
        QSKIP("root reads a file whatever its permission bits say, so this fault cannot be staged");
    }
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    const QString prefix = PictureLibrary::prefixFor(QStringLiteral("bad.html"));
    QVERIFY(fixture.writePage(QStringLiteral("bad.html")));
    QVERIFY(fixture.writeSet(prefix, 1));
    // Comes after writeSet, which writes a good tile 7 that would otherwise replace the bad one.
    QVERIFY(stageBadTile(kind, fixture, fixture.tilePath(prefix, 7)));
    const PictureLibrary library = fixture.library();

    ImageList startup;
    fillStart(startup, 25);
    library.LoadTileSet(startup, prefix, true);
    // Tiles 1 to 6 take the first six positions. Tile 7 is skipped, which leaves s1 in position 7,
    // and tiles 8 to 25 follow at their own numbers.
    QCOMPARE(layout(startup), QStringLiteral("a1-6 s1 a8-25 s2-25"));

    ImageList chosen;
    fillStart(chosen, 25);
    const std::optional<SetLoadFailure> failure = library.loadWholeSet(chosen, prefix);
    QVERIFY(failure);
    QCOMPARE(failure->tile, 7);
    QCOMPARE(failure->fileName, QStringLiteral("bad_07.gif"));
    QVERIFY2(failure->reason.contains(keyword), qPrintable(failure->reason));
    // Tiles 1 to 6 are readable, yet none of them may be in the list: a refused set changes
    // nothing, so the picture in play stays whole.
    QCOMPARE(layout(chosen), QStringLiteral("s1-25"));

    // This call gives the test no failure to look at, so the unchanged list is the only sign of
    // the refusal. It reuses the list from the refused load above, which is known to hold s1-25
    // still.
    library.LoadTileSet(chosen, prefix, false);
    QCOMPARE(layout(chosen), QStringLiteral("s1-25"));
}

void TestTileLoading::tileIsTakenAsItIs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("throughSymlink");
    // The size the picture reports, which stays that of the file even when fewer pixels are kept.
    // In the row "widest allowed" the width is still kMaxTileSide while the image is only
    // kKeptTileSide wide.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("kept");  // the pixels the picture holds

    const QRgb colour = tileColour(1, 7);
    const int side = PictureLibrary::kMaxTileSide;
    const int keptSide = PictureLibrary::kKeptTileSide;
    QTest::newRow("40 x 90") << solidGif(40, 90, colour) << false << QSize(40, 90) << QSize(40, 90);
    QTest::newRow("1 x 1") << solidGif(1, 1, colour) << false << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("as large as kept") << solidGif(keptSide, keptSide, colour) << false
                                      << QSize(keptSide, keptSide) << QSize(keptSide, keptSide);
    // Larger pictures are scaled down once, each side on its own, as the cell stretches them.
    QTest::newRow("widest allowed")
        << solidGif(side, 2, colour) << false << QSize(side, 2) << QSize(keptSide, 2);
    QTest::newRow("largest allowed")
        << solidGif(side, side, colour) << false << QSize(side, side) << QSize(keptSide, keptSide);
    // A GIF begins with six bytes of signature and version. Both versions have the same length, so
    // only these bytes change and everything after them stays in place.
    QByteArray gif87 = solidGif(5, 5, colour);
    gif87.replace(0, 6, "GIF87a");
    QTest::newRow("GIF87a") << gif87 << false << QSize(5, 5) << QSize(5, 5);
    QTest::newRow("bytes after the trailer")
        << solidGif(5, 5, colour) + QByteArray(10, '\0') << false << QSize(5, 5) << QSize(5, 5);
    QTest::newRow("symlink to a regular file")
        << solidGif(6, 4, colour) << true << QSize(6, 4) << QSize(6, 4);
    // The first frame fills the 5 x 5 screen. The loop starts at 1, so it adds kMaxGifFrames - 1
    // tiny frames and the total lands exactly on the limit; the row "257 frames" in the table of
    // bad tiles is one beyond it.
    QVector<GifFrame> frames{GifFrame(QRect(0, 0, 5, 5), QVector<std::uint8_t>(25, 0))};
    for (int i = 1; i < slydra::pictures::kMaxGifFrames; ++i) {
        frames << GifFrame(QRect(0, 0, 1, 1), {0});
    }
    QTest::newRow("as many frames as allowed")
        << gifBytes({5, 5}, {colour}, frames) << false << QSize(5, 5) << QSize(5, 5);
}

void TestTileLoading::tileIsTakenAsItIs() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, throughSymlink);
    QFETCH(QSize, size);
    QFETCH(QSize, kept);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = fixture.tilePath(QStringLiteral("bird_"), 7);
    if (throughSymlink) {
        // The real file lies outside the tiles folder, so the link is the only way to it from
        // there.
        const QString target = fixture.folder() + QStringLiteral("/real.gif");
        QVERIFY(fixture.writeFile(target, bytes));
        QVERIFY(QFile::link(target, path));
    } else {
        QVERIFY(fixture.writeFile(path, bytes));
    }

    const slydra::pictures::TileRead tile = fixture.library().readTileFile(path);
    QVERIFY2(tile, qPrintable(tile.reason));
    QCOMPARE(QSize(tile.picture->width(), tile.picture->height()), size);
    QCOMPARE(tile.picture->image().size(), kept);
    // The last pixel of the kept image is the one a scaling that stops short would miss. The mask
    // drops the alpha byte, so only the colour is compared.
    QCOMPARE(tile.picture->image().pixel(kept.width() - 1, kept.height() - 1) & 0xFFFFFF,
             tileColour(1, 7) & 0xFFFFFF);
}

void TestTileLoading::largeTileIsScaledDownSmoothly() {
    // Columns of black and white, one pixel each: scaled down smoothly they blend to grey, where
    // picking pixels would keep black or white.
    const int side = 2 * PictureLibrary::kKeptTileSide;
    // The side is even, so i % 2 is also the parity of the column in each row: even columns are
    // black and odd ones white. Halving the width then puts one of each into each kept pixel.
    QVector<std::uint8_t> pixels(side * side);
    for (int i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i % 2);
    }
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    const QString path = fixture.tilePath(QStringLiteral("bird_"), 1);
    QVERIFY(fixture.writeFile(path,
                              gifBytes(side, side, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, pixels)));
    const slydra::pictures::TileRead tile = fixture.library().readTileFile(path);
    QVERIFY2(tile, qPrintable(tile.reason));
    const QImage& image = tile.picture->image();
    QCOMPARE(image.size(), QSize(PictureLibrary::kKeptTileSide, PictureLibrary::kKeptTileSide));
    // Looks at both ends and the middle of the diagonal, since smoothing can behave differently at
    // an edge.
    for (const QPoint p : {QPoint(0, 0), QPoint(70, 70), QPoint(139, 139)}) {
        // An even mix of 0 and 255 lies near 128. The check accepts 109 to 147, which leaves room
        // for rounding in the scaling but is far from black and white.
        QVERIFY2(qAbs(qGray(image.pixel(p)) - 128) < 20,
                 qPrintable(QString::number(qGray(image.pixel(p)))));
    }
}

void TestTileLoading::tileIsDecodedAsDrawn_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shown");

    // Each row has a digit of its own, so a row put in the wrong place is seen at once. An
    // interlaced GIF stores these ten in the order 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9,
    // and the decoder has to put them back.
    const QStringList tenRows{"000", "111", "222", "333", "444", "555", "666", "777", "888", "999"};
    GifFrame interlaced = frameOf({0, 0}, tenRows);
    interlaced.interlaced = true;
    // Ten rows reach every one of the four passes.
    QTest::newRow("interlaced") << gifBytes({3, 10}, digitPalette(), {interlaced}) << tenRows;
    // With three rows the passes hold row 0, nothing, row 2 and row 1. The second pass starts at
    // row 4, which does not exist, so the decoder must go on without taking any data for it.
    GifFrame threeRows = frameOf({0, 0}, {"1", "2", "3"});
    threeRows.interlaced = true;
    QTest::newRow("interlaced, too short for some passes")
        << gifBytes({1, 3}, digitPalette(), {threeRows}) << QStringList{"1", "2", "3"};

    // Index 1 is clear wherever it occurs, and the palette colour it also has must not show.
    GifFrame clear = frameOf({0, 0}, {"01", "10"});
    clear.transparent = 1;
    QTest::newRow("transparent index")
        << gifBytes({2, 2}, digitPalette(), {clear}) << QStringList{"0.", ".0"};

    // The frame's own palette goes before the shared one: indexes 0 and 1 mean colours 5 and 6 in
    // it, but 0 and 1 in the shared palette.
    GifFrame local = frameOf({0, 0}, {"01"});
    local.palette = digitPalette(5);
    QTest::newRow("a palette of the frame's own")
        << gifBytes({2, 1}, digitPalette(), {local}) << QStringList{"56"};

    // Each wrong mix gives other digits. The second frame would show 5 and 6 in its own palette,
    // and the first frame in the second's palette would show 3 and 4; only the first frame with
    // the shared palette gives 12.
    GifFrame second = frameOf({0, 0}, {"34"});
    second.palette = digitPalette(2);
    QTest::newRow("animated: the first frame is shown")
        << gifBytes({2, 1}, digitPalette(), {frameOf({0, 0}, {"12"}), second}) << QStringList{"12"};
    // The later frame makes index 0 clear, and the first frame consists of nothing but index 0. If
    // the setting were applied to the first frame, the picture would come out as two clear pixels.
    GifFrame laterClear = frameOf({0, 0}, {"11"});
    laterClear.transparent = 0;
    QTest::newRow("a later frame's transparency is its own")
        << gifBytes({2, 1}, digitPalette(), {frameOf({0, 0}, {"00"}), laterClear})
        << QStringList{"00"};

    // The picture has the size of the screen, not of the frame. Pixels the frame does not cover
    // are clear.
    QTest::newRow("frame inside a larger screen")
        << gifBytes({4, 3}, digitPalette(), {frameOf({1, 1}, {"77"})})
        << QStringList{"....", ".77.", "...."};
    // The frame ends exactly at the right and bottom edges, the furthest position that still
    // counts as inside. One step further is refused in the next test.
    QTest::newRow("frame at the screen's far corner")
        << gifBytes({3, 2}, digitPalette(), {frameOf({2, 1}, {"4"})}) << QStringList{"...", "..4"};
}

void TestTileLoading::tileIsDecodedAsDrawn() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);
    // Decodes the bytes directly, without a file or a library, so a failing row points at the
    // decoder and not at the reading of files.
    const slydra::pictures::TileRead tile = PictureLibrary::decodeTile(bytes);
    QVERIFY2(tile, qPrintable(tile.reason));
    const QString wrong = differences(tile.picture->image(), shown);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestTileLoading::frameOutsideItsScreenIsRefused_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("at");  // where a 2 x 2 frame is placed
    // A frame 2 wide at column 3 covers columns 3 and 4, while the screen ends at column 3. Half
    // of the frame would be visible, but it is refused all the same and not clipped.
    QTest::newRow("one column past the right") << QSize(4, 4) << QPoint(3, 0);
    QTest::newRow("one row past the bottom") << QSize(4, 4) << QPoint(0, 3);
    QTest::newRow("far off") << QSize(4, 4) << QPoint(60000, 60000);
    // A screen of 0 x 0 has room for no frame, so even one at the origin lies outside it.
    QTest::newRow("a screen of no pixels") << QSize(0, 0) << QPoint(0, 0);
}

void TestTileLoading::frameOutsideItsScreenIsRefused() {
    QFETCH(QSize, screen);
    QFETCH(QPoint, at);
    const slydra::pictures::TileRead tile =
        PictureLibrary::decodeTile(gifBytes(screen, digitPalette(), {frameOf(at, {"12", "34"})}));
    QVERIFY(!tile);
    QVERIFY2(tile.reason.contains(QStringLiteral("outside its screen")), qPrintable(tile.reason));
}

void TestTileLoading::shippedTilesDecodeAsQtDecodesThem() {
    // Qt's own GIF decoder is the reference for every tile we ship, at both sizes.
    const QDir tiles(QStringLiteral(SLYDRA_SHIPPED_IMAGES "/images"));
    const QStringList names = tiles.entryList({QStringLiteral("*.gif")}, QDir::Files);
    // The pattern also matches the sharper tiles, which end in .gif too, so two full sets are the
    // least expected. Without this check a wrong or empty folder would let the loop run zero times
    // and the test pass.
    QVERIFY(names.size() >= 2 * PictureLibrary::kTileCount);
    for (const QString& name : names) {
        QImageReader qt(tiles.filePath(name), "gif");
        const QImage expected = qt.read().convertToFormat(QImage::Format_ARGB32);
        // A null image alone could also mean a damaged tile. Only the error for an unsupported
        // format says that Qt has no GIF decoder to compare with; any other failure is caught by
        // the check below.
        if (expected.isNull() && qt.error() == QImageReader::UnsupportedFormatError) {
            QSKIP("this installation of Qt has no GIF decoder");
        }
        QVERIFY2(!expected.isNull(), qPrintable(name));
        const slydra::pictures::TileRead tile = PictureLibrary::readTileFile(tiles.filePath(name));
        QVERIFY2(tile, qPrintable(name + u' ' + tile.reason));
        // Both images are brought to the same format first, so the comparison covers colour and
        // alpha alike and not how each decoder stores its pixels.
        const QImage got = tile.picture->image().convertToFormat(QImage::Format_ARGB32);
        // Has to come before the loops, which use the same coordinates in both images. It also
        // means that a tile large enough to be scaled down on loading would fail here.
        QCOMPARE(got.size(), expected.size());
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                if (got.pixel(x, y) != expected.pixel(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("%1 differs at (%2, %3): %4, Qt %5")
                                         .arg(name)
                                         .arg(x)
                                         .arg(y)
                                         .arg(got.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
                }
            }
        }
    }
}

void TestTileLoading::failedAllocationIsReportedAsSuch_data() {
    QTest::addColumn<int>("headroomKiB");
    QTest::addColumn<QString>("said");
    // Enough for the file, not for the 4 MiB of its picture.
    QTest::newRow("2 MiB left") << 2048 << "cannot be loaded: out of memory";
    // The counterpart to the first row: the same file loads when 512 MiB are left, so the refusal
    // there comes from the cap and not from the tile.
    QTest::newRow("plenty left") << 512 * 1024 << "loaded";
}

void TestTileLoading::failedAllocationIsReportedAsSuch() {
    QFETCH(int, headroomKiB);
    QFETCH(QString, said);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // QSKIP returns from the test, so nothing below it is run. GCC announces its sanitizers by
    // macros and Clang through __has_feature, which needs an #if of its own because a compiler
    // that lacks it could not parse the expression.
    QSKIP("the address and thread sanitizers need more address space than any cap leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    QSKIP("the address and thread sanitizers need more address space than any cap leaves");
#endif
#endif
    // The largest tile allowed, read by a process of its own under a cap on its address space.
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    const QString small = fixture.tilePath(QStringLiteral("bird_"), 1);
    const QString large = fixture.tilePath(QStringLiteral("bird_"), 2);
    const int side = PictureLibrary::kMaxTileSide;
    QVERIFY(fixture.writeFile(small, solidGif(4, 4, tileColour(1, 1))));
    QVERIFY(fixture.writeFile(large, solidGif(side, side, tileColour(1, 2))));
    QProcess reader;
    // The arguments are the warm-up tile, the tile under test and the headroom in KiB, in that
    // order. The cap is set inside that process, so it does not touch this one.
    reader.start(QStringLiteral(SLYDRA_TILE_READER_CAPPED),
                 {small, large, QString::number(headroomKiB)});
    QVERIFY(reader.waitForFinished(30000));
    // The reader returns 0 whether the tile loads or is refused, and 2 when it cannot set up the
    // trial. This keeps a failed set-up from passing for a refused tile; what happened to the tile
    // is in the printed line.
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), said);
}

void TestTileLoading::listedPageLoadsItsSet_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("space") << "two birds.html";
    QTest::newRow("non-ASCII") << QStringLiteral("vögel.html");
    // BIRD.HTML gives the prefix BIRD.HTML_, because only the lower-case .html is removed. Its
    // first tile is therefore BIRD.HTML_01.gif.
    QTest::newRow("upper case keeps its extension in the prefix") << "BIRD.HTML";
    QTest::newRow(".htm keeps its extension in the prefix") << "owl.htm";
}

// Follows the whole way a player takes: the page is listed, the listed name is turned into a
// prefix, and the prefix finds the tiles. The prefix for loading comes from the listing and not
// from the row, so a name altered on the way through the folder would show as a missing tile.
void TestTileLoading::listedPageLoadsItsSet() {
    QFETCH(QString, entry);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writePage(entry));
    // A hidden page beside the real one must not appear, or the comparison with a list of one
    // entry fails.
    QVERIFY(fixture.writePage(QStringLiteral(".hidden.html")));
    QVERIFY(fixture.writeSet(PictureLibrary::prefixFor(entry), 1));
    const PictureLibrary library = fixture.library();

    const QStringList sets = library.ListPictureSets();
    QCOMPARE(sets, QStringList{entry});
    ImageList list;
    const std::optional<SetLoadFailure> failure =
        library.loadWholeSet(list, PictureLibrary::prefixFor(sets.first()));
    QVERIFY2(!failure,
             qPrintable(failure ? failure->fileName + u' ' + failure->reason : QString()));
    QCOMPARE(layout(list), QStringLiteral("a1-25"));
}

void TestTileLoading::setsComeFromBothLibraries_data() {
    QTest::addColumn<QStringList>("programPages");
    QTest::addColumn<PlayerLibrary>("player");
    QTest::addColumn<QStringList>("playerPages");
    // Each listed entry with the library its tiles come from: "a" the program's, "b" the
    // player's.
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    const QStringList birdAndElephant{"bird.html", "elephant.html"};
    QTest::newRow("program only") << birdAndElephant << PlayerLibrary::Missing << none
                                  << QStringList{"bird.html a", "elephant.html a"};
    QTest::newRow("player only") << none << PlayerLibrary::Usable
                                 << QStringList{"cat.html", "bird.html"}
                                 << QStringList{"bird.html b", "cat.html b"};
    QTest::newRow("both, sorted together")
        << birdAndElephant << PlayerLibrary::Usable << QStringList{"cat.html", "ant.htm"}
        << QStringList{"ant.htm b", "bird.html a", "cat.html b", "elephant.html a"};
    QTest::newRow("both hold bird: one entry, the player's set")
        << birdAndElephant << PlayerLibrary::Usable << QStringList{"bird.html"}
        << QStringList{"bird.html b", "elephant.html a"};
    // The tiles are found by prefix, but only the page itself finds the player's: another page
    // of the same prefix is another entry and never takes the program's bird.
    QTest::newRow("player's page of the same prefix")
        << QStringList{"bird.html"} << PlayerLibrary::Usable << QStringList{"bird.html.html"}
        << QStringList{"bird.html a", "bird.html.html b"};
    QTest::newRow("player's folder named like a page")
        << QStringList{"bird.html"} << PlayerLibrary::Usable << QStringList{"bird.html/"}
        << QStringList{"bird.html a"};
    QTest::newRow("player's tiles without a page")
        << QStringList{"bird.html"} << PlayerLibrary::Usable << none << QStringList{"bird.html a"};
    // Whatever is wrong with the player's library, the program's sets must be listed and played as
    // if it were not there: cat.html disappears and bird.html comes from the program.
    for (const auto& [name, kind] : kBrokenPlayerLibraries) {
        QTest::addRow("player's library %s", name)
            << birdAndElephant << kind << QStringList{"bird.html", "cat.html"}
            << QStringList{"bird.html a", "elephant.html a"};
    }
}

// Writes set 1 into the program's library and set 2 into the player's, then lists the pages and
// loads each one. The first letter of the layout tells which library the tiles came from.
void TestTileLoading::setsComeFromBothLibraries() {
    QFETCH(QStringList, programPages);
    QFETCH(PlayerLibrary, player);
    QFETCH(QStringList, playerPages);
    QFETCH(QStringList, expected);
    if (player == PlayerLibrary::Unreadable && ::geteuid() == 0) {
        QSKIP("root reads a folder whatever its permission bits say");
    }
    const LibraryFixture program;
    QVERIFY(program.isValid());
    for (const QString& page : programPages) {
        QVERIFY(program.writePage(page));
        QVERIFY(program.writeSet(PictureLibrary::prefixFor(page), 1));
    }
    // Pages and tiles are written wherever the player's library is to stand; for the kinds
    // that are no library, staging then replaces them.
    const LibraryFixture home;
    QVERIFY(home.isValid());
    const QString playerFolder = home.folder() + QStringLiteral("/slydra");
    if (player == PlayerLibrary::Usable || player == PlayerLibrary::Unreadable) {
        QVERIFY(QDir().mkpath(playerFolder + QStringLiteral("/images/images")));
        for (const QString& page : playerPages) {
            const QString path = playerFolder + QStringLiteral("/images/") + page;
            // A name ending in a slash asks for a folder of that name instead of a page.
            if (page.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(path));
            } else {
                QVERIFY(home.writeFile(path, QByteArrayLiteral("<html></html>\n")));
            }
        }
        // Tiles for bird whatever the pages say: without a page of the player's they are not
        // played.
        for (const QString& prefix :
             {QStringLiteral("bird_"), QStringLiteral("cat_"), QStringLiteral("ant.htm_")}) {
            for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
                // Player's tiles are written for three fixed prefixes. The page ant.htm keeps its
                // extension in ant.htm_, while bird.html.html loses both of its endings and so
                // uses the bird_ tiles.
                QVERIFY(home.writeFile(playerFolder + QStringLiteral("/images/images/") + prefix +
                                           QString::number(k).rightJustified(2, u'0') +
                                           QStringLiteral(".gif"),
                                       solidGif(4, 3, tileColour(2, k))));
            }
        }
    }
    // Staging comes after the writing, since a library that can no longer be read could not be
    // filled.
    QVERIFY(stagePlayerLibrary(player, playerFolder));
    // Declared after the home fixture, so it runs before that fixture is destroyed, and it also
    // runs when a check fails and returns early.
    const auto restore = qScopeGuard([&] { unstagePlayerLibrary(playerFolder); });
    const PictureLibrary library(program.folder(), playerFolder);

    QStringList listed;
    for (const QString& entry : library.ListPictureSets()) {
        ImageList list;
        const std::optional<SetLoadFailure> failure =
            library.loadWholeSet(list, PictureLibrary::prefixFor(entry), entry);
        QVERIFY2(!failure, qPrintable(entry + u' ' + (failure ? failure->reason : QString())));
        listed << entry + u' ' + layout(list).left(1);
        // Together with the letter this demands a single unbroken run, so a set mixed from both
        // libraries fails even if all its tiles load.
        QCOMPARE(layout(list).mid(1), QStringLiteral("1-25"));
    }
    QCOMPARE(listed, expected);

    // Start-up reads the bird tiles from the same library as choosing the bird does.
    ImageList startup;
    fillStart(startup, 25);
    library.LoadTileSet(startup, QStringLiteral("bird_"), true);
    // The space after the name keeps bird.html.html from matching. The last character of the entry
    // found is the letter of the library, a or b.
    const QString birdFrom = expected.filter(QStringLiteral("bird.html ")).value(0).right(1);
    QCOMPARE(layout(startup), birdFrom.isEmpty() ? QStringLiteral("s1-25")
                                                 : birdFrom + QStringLiteral("1-25 s1-25"));
}

void TestTileLoading::aBrokenCopyOfThePlayersGivesWayToTheProgramsSet_data() {
    QTest::addColumn<QString>("playerPage");
    QTest::addColumn<int>("playerTiles");  // the player's tiles 1 to this many are written
    QTest::addColumn<int>("playerBad");    // a Bad staged as the player's tile 7, or -1
    QTest::addColumn<int>("programGap");   // a tile missing from the program's bird, or 0
    QTest::addColumn<QString>("entry");    // chosen from the list
    // "a" the program's tiles, "b" the player's, "s" what the list held before; an empty
    // `chosen` is a refusal.
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("chosen");
    // It is the first tile that fails: 6 when only tiles 1 to 5 exist, 7 when that one is spoiled,
    // 1 when there are none.
    QTest::addColumn<int>("failedTile");  // the player's tile passed over or refused, or 0

    QTest::newRow("whole copy") << "bird.html" << 25 << -1 << 0 << "bird.html"
                                << "b1-25 s1-25"
                                << "b1-25 s1-25" << 0;
    // Never a mix of the two: the copy is played whole or not at all.
    QTest::newRow("copy with 5 of its 25 tiles") << "bird.html" << 5 << -1 << 0 << "bird.html"
                                                 << "a1-25 s1-25"
                                                 << "a1-25 s1-25" << 6;
    QTest::newRow("copy with a corrupt tile")
        << "bird.html" << 25 << int(Bad::CorruptData) << 0 << "bird.html"
        << "a1-25 s1-25"
        << "a1-25 s1-25" << 7;
    QTest::newRow("copy with a FIFO for a tile")
        << "bird.html" << 25 << int(Bad::Fifo) << 0 << "bird.html"
        << "a1-25 s1-25"
        << "a1-25 s1-25" << 7;
    // The program's set then loads as it would alone: with gaps at start-up, refused whole.
    QTest::newRow("copy broken, the program's broken too")
        << "bird.html" << 5 << -1 << 9 << "bird.html"
        << "a1-8 s1 a10-25 s2-25"
        << "" << 6;
    // A page whose prefix only comes out as bird's is not bird's copy.
    QTest::newRow("page bird.html.html with no tiles, bird chosen")
        << "bird.html.html" << 0 << -1 << 0 << "bird.html"
        << "a1-25 s1-25"
        << "a1-25 s1-25" << 0;
    // It is a set of its own, which the program does not list.
    QTest::newRow("page bird.html.html with no tiles, chosen")
        << "bird.html.html" << 0 << -1 << 0 << "bird.html.html"
        << "a1-25 s1-25"
        << "" << 1;
    // The program has no cat to fall back on, so choosing it is refused. Start-up asks for the
    // bird, which this broken set does not concern.
    QTest::newRow("the player's own set broken") << "cat.html" << 5 << -1 << 0 << "cat.html"
                                                 << "a1-25 s1-25"
                                                 << "" << 6;
}

// The program's library always has the bird in set 1, and the player's page gets set 2. The
// start-up load is checked first, then the choice from the list, which must either load one whole
// set or refuse and leave the list alone.
void TestTileLoading::aBrokenCopyOfThePlayersGivesWayToTheProgramsSet() {
    QFETCH(QString, playerPage);
    QFETCH(int, playerTiles);
    QFETCH(int, playerBad);
    QFETCH(int, programGap);
    QFETCH(QString, entry);
    QFETCH(QString, startup);
    QFETCH(QString, chosen);
    QFETCH(int, failedTile);
    const LibraryFixture program;
    const LibraryFixture player;
    QVERIFY(program.isValid() && player.isValid());
    QVERIFY(program.writePage(QStringLiteral("bird.html")));
    QVERIFY(program.writeSet(QStringLiteral("bird_"), 1));
    if (programGap > 0) {
        QVERIFY(QFile::remove(program.tilePath(QStringLiteral("bird_"), programGap)));
    }
    const QString prefix = PictureLibrary::prefixFor(playerPage);
    QVERIFY(player.writePage(playerPage));
    QVERIFY(player.writeSet(prefix, 2));
    // The full set was written, and the surplus goes here. With 25 nothing is removed, with 5
    // tiles 6 to 25 go, and with 0 all of them.
    for (int k = playerTiles + 1; k <= PictureLibrary::kTileCount; ++k) {
        QVERIFY(QFile::remove(player.tilePath(prefix, k)));
    }
    if (playerBad >= 0) {
        QVERIFY(stageBadTile(Bad(playerBad), player, player.tilePath(prefix, 7)));
    }
    const PictureLibrary library(program.folder(), player.folder());

    ImageList atStart;
    fillStart(atStart, 25);
    library.LoadTileSet(atStart, QStringLiteral("bird_"), true);
    QCOMPARE(layout(atStart), startup);

    ImageList list;
    fillStart(list, 25);
    // Receives the fault in the player's copy when the program's set is played in its place. It
    // stays empty when nothing had to be passed over.
    std::optional<SetLoadFailure> passedOver;
    const std::optional<SetLoadFailure> failure =
        library.loadWholeSet(list, PictureLibrary::prefixFor(entry), entry, &passedOver);
    QCOMPARE(layout(list), chosen.isEmpty() ? QStringLiteral("s1-25") : chosen);
    QCOMPARE(bool(failure), chosen.isEmpty());
    // The fault is reported in one of two places, depending on whether anything could be played.
    // When both copies are broken it still names the player's tile: 6 in that row, although the
    // program's set lacks tile 9.
    const std::optional<SetLoadFailure>& said = failure ? failure : passedOver;
    QCOMPARE(said ? said->tile : 0, failedTile);
    if (failure) {
        // A refusal and a replacement exclude each other: if nothing was played, no copy was
        // passed over in favour of another.
        QVERIFY(!passedOver);
    }
    if (passedOver) {
        const QString message = library.passedOverMessage(entry, *passedOver);
        QVERIFY2(message.startsWith(QStringLiteral("Your own copy of the picture set \"") + entry +
                                    QStringLiteral("\" cannot be loaded: tile ") +
                                    passedOver->fileName + u' ' + passedOver->reason),
                 qPrintable(message));
        // Where the copy lies, so that the player can mend it.
        QVERIFY2(message.contains(QDir::cleanPath(player.folder() + QStringLiteral("/images"))) ||
                     message.contains(QChar(0x2026)),
                 qPrintable(message));
    }
}

void TestTileLoading::sharperTilesAreTakenTileByTile_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("badSharper");  // a Bad staged as sharper tile 7, or -1
    QTest::addColumn<int>("badTile");     // a Bad staged as tile 7 itself, or -1
    // "a" are the 70-pixel tiles, "b" the sharper ones, "s" what the list held before.
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("chosen");  // empty: the set is refused at tile 7

    QTest::newRow("ratio 1") << 1.0 << -1 << -1 << "a1-25 s1-25"
                             << "a1-25 s1-25";
    // At a ratio above 1 the sharper pictures are used, and 1.5 is already enough although they
    // are made for 2.
    QTest::newRow("ratio 2") << 2.0 << -1 << -1 << "b1-25 s1-25"
                             << "b1-25 s1-25";
    QTest::newRow("ratio 1.5") << 1.5 << -1 << -1 << "b1-25 s1-25"
                               << "b1-25 s1-25";
    // The tile itself decides whether the set plays, whatever its sharper picture.
    QTest::newRow("tile missing, sharper there")
        << 2.0 << -1 << int(Bad::Missing) << "b1-6 s1 b8-25 s2-25"
        << "";
    QTest::newRow("tile corrupt, sharper there")
        << 2.0 << -1 << int(Bad::CorruptData) << "b1-6 s1 b8-25 s2-25"
        << "";
    for (const Bad kind : kAllBad) {
        // Leaves out this one row; the other kinds of fault are still added.
        if (kind == Bad::NoReadPermission && ::geteuid() == 0) {
            continue;  // root reads it
        }
        // A fault in a sharper picture is never a reason to refuse the set. Tile 7 is then shown
        // from its ordinary file, which gives the a7 between two runs of b, and its neighbours
        // stay sharp.
        QTest::addRow("sharper tile %s", describe(kind))
            << 2.0 << int(kind) << -1 << "b1-6 a7 b8-25 s1-25"
            << "b1-6 a7 b8-25 s1-25";
    }
}

// The ordinary tiles are written as set 1 and the sharper ones as set 2, so the layout shows for
// each position which file was taken.
void TestTileLoading::sharperTilesAreTakenTileByTile() {
    QFETCH(qreal, ratio);
    QFETCH(int, badSharper);
    QFETCH(int, badTile);
    QFETCH(QString, startup);
    QFETCH(QString, chosen);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    const QString prefix = QStringLiteral("bird_");
    QVERIFY(fixture.writeSet(prefix, 1));
    QVERIFY(fixture.writeSharperSet(prefix, 2));
    if (badSharper >= 0) {
        QVERIFY(stageBadTile(Bad(badSharper), fixture, fixture.sharperTilePath(prefix, 7)));
    }
    if (badTile >= 0) {
        QVERIFY(stageBadTile(Bad(badTile), fixture, fixture.tilePath(prefix, 7)));
    }
    const PictureLibrary library(fixture.folder(), QString(), ratio);

    ImageList atStart;
    fillStart(atStart, 25);
    library.LoadTileSet(atStart, prefix, true);
    QCOMPARE(layout(atStart), startup);

    ImageList list;
    fillStart(list, 25);
    const std::optional<SetLoadFailure> failure = library.loadWholeSet(list, prefix);
    if (chosen.isEmpty()) {
        QVERIFY(failure);
        QCOMPARE(failure->fileName, QStringLiteral("bird_07.gif"));
        // The sharper picture of tile 7 is intact in these rows, yet the set is refused and the
        // list is left as it was.
        QCOMPARE(layout(list), QStringLiteral("s1-25"));
        return;
    }
    QVERIFY2(!failure, qPrintable(failure ? failure->reason : QString()));
    QCOMPARE(layout(list), chosen);
    // A sharper picture is drawn at its own ratio, the same size as the tile it stands for.
    for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
        const auto* tile = dynamic_cast<const TilePicture*>(list.ListImages(k).Picture);
        QVERIFY(tile);
        // Works out for each tile what the row expects: sharp if the list begins with b, except
        // tile 7 when its sharper file was spoiled. At ratio 1 the list begins with a, so no tile
        // is sharp.
        const bool sharper = layout(list).startsWith(u'b') && !(k == 7 && badSharper >= 0);
        QCOMPARE(tile->image().devicePixelRatio(), sharper ? 2.0 : 1.0);
        QCOMPARE(tile->image().size(), sharper ? QSize(8, 6) : QSize(4, 3));
        // In list units both kinds measure 4 x 3, as 8 x 6 pixels at ratio 2 take the same space.
        // A mixed set therefore lines up on the board.
        QCOMPARE(QSize(tile->width(), tile->height()), QSize(4, 3));
    }
}

void TestTileLoading::atRatioOneNoSharperTileIsOpened() {
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeSet(QStringLiteral("bird_"), 1));
    QVERIFY(fixture.writeSharperSet(QStringLiteral("bird_"), 2));
    // Every file opened in the tiles folder, by name, as the kernel reports it.
    const auto openedWhile = [&](const std::function<void()>& load) {
        // Without IN_NONBLOCK the read after the last event would wait for another one and hang
        // the test. As it is, read returns -1 once the queue is empty and the loop ends.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const auto close = qScopeGuard([&] { ::close(watch); });
        ::inotify_add_watch(watch, QFile::encodeName(fixture.tilesFolder()).constData(), IN_OPEN);
        // The watch is in place before the load starts, and the kernel queues the events until
        // they are read afterwards.
        load();
        QStringList names;
        // The events are read in place through a cast, so the buffer must be aligned for the
        // structure.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got = 0;
        while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event for the folder itself carries no name and has a length of 0; it is
                // noted as an empty string. Names are padded with null bytes, and decoding stops
                // at the first of them.
                names << QFile::decodeName(event->len ? event->name : "");
                // Events differ in size: a fixed header and then as many bytes as len says. Moving
                // on by sizeof alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    };

    for (const qreal ratio : {1.0, 2.0}) {
        const PictureLibrary library(fixture.folder(), QString(), ratio);
        const QStringList opened = openedWhile([&] {
            ImageList list;
            library.LoadTileSet(list, QStringLiteral("bird_"), true);
            (void)library.loadWholeSet(list, QStringLiteral("bird_"));
        });
        // Proves that the watch sees anything at all. Without it, a watch that failed would report
        // no sharper tiles and pass at ratio 1.
        QVERIFY2(opened.contains(QStringLiteral("bird_25.gif")), qPrintable(opened.join(u' ')));
        // Two loads of 25 tiles each open 50 sharper files at ratio 2. At ratio 1 the count is 0
        // although the files are there.
        QCOMPARE(opened.filter(QStringLiteral("@2x")).size(), ratio > 1 ? 50 : 0);
    }
}

void TestTileLoading::decodedOnFirstUseTakesTheSharperPicture_data() {
    QTest::addColumn<QString>("sharper");  // "none" asks for no sharper picture
    QTest::addColumn<bool>("taken");
    QTest::newRow("not asked for") << "none" << false;
    QTest::newRow("there") << "good" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not a picture") << "text" << false;
}

// The picture is made from two paths and asked for its size and image afterwards. A sharper path
// that is empty, leads nowhere or holds text must end in the ordinary picture, without an error.
// The plain file is red and the sharper one blue, so the colour shows which was taken.
void TestTileLoading::decodedOnFirstUseTakesTheSharperPicture() {
    QFETCH(QString, sharper);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("tile.png"));
    const QString sharp = dir.filePath(QStringLiteral("tile@2x.png"));
    QImage image(70, 70, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(plain));
    if (sharper == QLatin1String("good")) {
        QImage big(140, 140, QImage::Format_RGB32);
        big.fill(Qt::blue);
        QVERIFY(big.save(sharp));
    } else if (sharper == QLatin1String("text")) {
        QFile file(sharp);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("no picture\n") > 0);
    }
    const auto picture =
        TilePicture::decodedOnFirstUse(plain, sharper == QLatin1String("none") ? QString() : sharp);
    // The size is that of the ordinary picture in all rows, since 140 pixels at ratio 2 also
    // measure 70.
    QCOMPARE(QSize(picture->width(), picture->height()), QSize(70, 70));
    QCOMPARE(picture->image().devicePixelRatio(), taken ? 2.0 : 1.0);
    QCOMPARE(picture->image().pixelColor(0, 0), taken ? QColor(Qt::blue) : QColor(Qt::red));
}

void TestTileLoading::failureMessageNamesSetTileAndReason() {
    const SetLoadFailure failure{7, QStringLiteral("elephant_07.gif"),
                                 QStringLiteral("is not a readable GIF picture")};
    // The reason follows straight on the file name and the message adds the full stop, so a reason
    // has to be worded as the rest of a sentence and without one.
    QCOMPARE(PictureLibrary::failureMessage(QStringLiteral("elephant.html"), failure),
             QStringLiteral("The picture set \"elephant.html\" cannot be loaded: tile "
                            "elephant_07.gif is not a readable GIF picture.\n"
                            "The current picture stays in play."));
}

void TestTileLoading::failureMessageShowsAnyNameOnOneSaneLine_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shownEntry");
    QTest::addColumn<QString>("shownTile");  // tile 7's file name as shown

    QTest::newRow("plain") << "bird.html"
                           << "bird.html"
                           << "bird_07.gif";
    // A name may contain what looks like a placeholder. If the message were filled in by one arg()
    // call after another, the %1 from the name could be replaced by the next text; it has to come
    // out as typed.
    QTest::newRow("%1 in the name") << "a%1b%3.html"
                                    << "a%1b%3.html"
                                    << "a%1b%3_07.gif";
    QTest::newRow("line break") << "two\nlines.html"
                                << "two\\nlines.html"
                                << "two\\nlines_07.gif";
    // Control characters are written out, with a short form for the tab and four hexadecimal
    // digits for the escape character, which has none. A name can then neither break the line nor
    // upset the terminal.
    QTest::newRow("tab and escape") << "a\tb\x1B.html"
                                    << "a\\tb\\u001B.html"
                                    << "a\\tb\\u001B_07.gif";
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c.html") << "a\\u2028b\\u2029c.html"
        << "a\\u2028b\\u2029c_07.gif";
    QTest::newRow("non-ASCII stays")
        << QStringLiteral("vögel 🐦.html") << QStringLiteral("vögel 🐦.html")
        << QStringLiteral("vögel 🐦_07.gif");
    // 255 bytes, the most a file name holds: shortened in the middle, both ends kept.
    const QString longName = QString(250, u'x') + QStringLiteral(".html");
    const QString longShown = QString(29, u'x') + QChar(0x2026) + QStringLiteral("xxxxx.html");
    QTest::newRow("255 bytes") << longName << longShown
                               << QString(29, u'x') + QChar(0x2026) + QStringLiteral("xxx_07.gif");
    // Shortened by characters, never inside the pair of surrogates that makes one of them.
    const QString birds =
        QString(20, u'b') + QString(30, QChar(0)).replace(QChar(0), QStringLiteral("🐦"));
    // 20 letters and 30 birds make 50 characters but 80 code units, as each bird takes two. The
    // first 29 characters and the last 10 stay, with the ellipsis between them, 40 in all: 20
    // letters and 9 birds, then 10 birds. Counting code units could cut a bird in half.
    QTest::newRow("astral characters") << birds
                                       << QString(20, u'b') + QStringLiteral("🐦").repeated(9) +
                                              QChar(0x2026) + QStringLiteral("🐦").repeated(10)
                                       << QString();
}

void TestTileLoading::failureMessageShowsAnyNameOnOneSaneLine() {
    QFETCH(QString, entry);
    QFETCH(QString, shownEntry);
    QFETCH(QString, shownTile);
    const QString tile = PictureLibrary::prefixFor(entry) + QStringLiteral("07.gif");
    const QString message = PictureLibrary::failureMessage(
        entry, SetLoadFailure{7, tile, QStringLiteral("is missing")});
    // An empty column means that the row does not spell out the tile name. The name is then taken
    // from shownName, so the row still checks the entry and how the message is put together.
    const QString expectedTile = shownTile.isEmpty() ? PictureLibrary::shownName(tile) : shownTile;
    // Joined with + and not with arg(), so that a %1 in a name cannot be replaced in the
    // expectation either.
    QCOMPARE(message, QStringLiteral("The picture set \"") + shownEntry +
                          QStringLiteral("\" cannot be loaded: tile ") + expectedTile +
                          QStringLiteral(" is missing.\nThe current picture stays in play."));
    // The first line stays short enough for a message box on any screen.
    QVERIFY2(message.section(u'\n', 0, 0).toUcs4().size() < 160, qPrintable(message));
}

void TestTileLoading::tilesFromOurGifWriterLoad() {
    // The artwork tools write the shipped tiles; the game must read every one of them.
#ifndef SLYDRA_HAVE_GIFWRITER
    QSKIP("the project's GIF writer is not part of this build");
#else
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
        // The width grows with the tile number, from 33 to 57, so the size alone tells which tile
        // is which, beside its colour.
        QImage image(32 + k, 24, QImage::Format_RGB32);
        image.fill(tileColour(1, k));
        const std::optional<QString> error =
            slydra::gif::writeGif(image, fixture.tilePath(QStringLiteral("art_"), k));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
    }
    ImageList list;
    const std::optional<SetLoadFailure> failure =
        fixture.library().loadWholeSet(list, QStringLiteral("art_"));
    QVERIFY2(!failure,
             qPrintable(failure ? failure->fileName + u' ' + failure->reason : QString()));
    QCOMPARE(layout(list), QStringLiteral("a1-25"));
    // Tile 25 was written 32 + 25 = 57 wide, so this confirms that the width survived writing and
    // reading and that the tile is in its place.
    QCOMPARE(list.ListImages(25).Picture->width(), 32 + 25);
#endif
}

// Runs the tests without a GUI application object, so they need no display; QImage works without
// one.
QTEST_GUILESS_MAIN(TestTileLoading)
#include "tst_tile_loading.moc"
