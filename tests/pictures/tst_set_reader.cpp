// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "library_fixture.h"
#include "pictures/set_reader.h"

#include <QTest>

#include <memory>

using namespace slydra::pictures;
using test::Bad;
using test::LibraryFixture;

namespace {

// Checks that a picture set read in the background comes out the same as one read directly. Each
// row builds a program library and, where needed, a player's library, spoils the tiles it names,
// reads the set once with readTiles for reference, then starts startReadingSet and destroys the
// library before readTilesOf collects the result. The two lists are then compared by position, and
// loaded tiles are also checked for colour, density and size. The middle pixel is enough for the
// colour, as it is compared with the one colour expected of the tile.
QRgb middleOf(const TileRead& tile) {
    const QImage& image = tile.picture->image();
    return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

// The reading on other threads must give what the start-up load reads on its own thread: each
// tile in its place, from the library the set is played from, at the screen's density, every
// refusal with its reason.
class TestSetReader : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheStartUpLoadReads_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("inPlayersLibrary");
        QTest::addColumn<int>("badTile");  // 0 for none
        QTest::addColumn<Bad>("kind");
        QTest::addColumn<int>("plainTile");  // whose sharper picture is missing; 0 for none
        QTest::newRow("all readable") << 1.0 << false << 0 << Bad::Missing << 0;
        QTest::newRow("the first missing") << 1.0 << false << 1 << Bad::Missing << 0;
        QTest::newRow("the last cut short") << 1.0 << false << 25 << Bad::CutShortInData << 0;
        QTest::newRow("a FIFO in the middle") << 1.0 << false << 13 << Bad::Fifo << 0;
        QTest::newRow("the player's set") << 1.0 << true << 0 << Bad::Missing << 0;
        QTest::newRow("sharper tiles") << 2.0 << false << 0 << Bad::Missing << 7;
        // Tile 20 fails although its sharper picture is intact, and the other tiles must still
        // come from the player's set: this reading does not switch to the program's set on a bad
        // tile.
        QTest::newRow("sharper tiles, one broken") << 2.0 << true << 20 << Bad::Text << 7;
    }
    void readsWhatTheStartUpLoadReads() {
        QFETCH(qreal, ratio);
        QFETCH(bool, inPlayersLibrary);
        QFETCH(int, badTile);
        QFETCH(Bad, kind);
        QFETCH(int, plainTile);
        LibraryFixture program;
        LibraryFixture player;
        QVERIFY(program.writePage(QStringLiteral("bird.html")));
        QVERIFY(program.writeSet(QStringLiteral("bird_"), 1));
        const LibraryFixture& played = inPlayersLibrary ? player : program;
        // The set number decides the tile colours, so a tile read from the wrong library shows up
        // as a wrong colour.
        const int set = inPlayersLibrary ? 2 : 1;
        if (inPlayersLibrary) {
            QVERIFY(player.writePage(QStringLiteral("bird.html")));
            QVERIFY(player.writeSet(QStringLiteral("bird_"), set));
        }
        // The sharper tiles are written in the rows of ratio 1 too, where they must be left alone.
        // They share the set number, so size and ratio tell them apart, not colour.
        QVERIFY(played.writeSharperSet(QStringLiteral("bird_"), set));
        if (plainTile) {
            QVERIFY(QFile::remove(played.sharperTilePath(QStringLiteral("bird_"), plainTile)));
        }
        if (badTile) {
            QVERIFY(test::stageBadTile(kind, played,
                                       played.tilePath(QStringLiteral("bird_"), badTile)));
        }

        // The library goes away at once: the reading must not depend on it.
        auto library = std::make_unique<PictureLibrary>(program.folder(), player.folder(), ratio);
        const std::vector<TileRead> expected = library->readTiles(QStringLiteral("bird_"));
        QFuture<TileRead> reading = startReadingSet(*library, QStringLiteral("bird_"));
        library.reset();
        const std::vector<TileRead> tiles = readTilesOf(reading);

        QCOMPARE(tiles.size(), std::size_t(PictureLibrary::kTileCount));
        for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
            // Tiles count from 1 and the vector from 0, so tile 25 is at index 24.
            const TileRead& tile = tiles[std::size_t(k - 1)];
            const TileRead& alone = expected[std::size_t(k - 1)];
            // With badTile 0 no k matches, so all tiles must load.
            QCOMPARE(bool(tile), k != badTile);
            QCOMPARE(tile.reason, alone.reason);
            if (!tile) {
                QVERIFY(!tile.reason.isEmpty());
                continue;
            }
            QCOMPARE(middleOf(tile), test::tileColour(set, k));
            const bool sharper = ratio > 1.0 && k != plainTile;
            QCOMPARE(tile.picture->image().devicePixelRatio(), sharper ? 2.0 : 1.0);
            QCOMPARE(tile.picture->image().size(), sharper ? QSize(8, 6) : QSize(4, 3));
            // The width is in the tile's own units: 8 pixels at ratio 2 and 4 pixels at ratio 1
            // both give 4.
            QCOMPARE(tile.picture->width(), 4);
        }
    }
};

QTEST_GUILESS_MAIN(TestSetReader)
#include "tst_set_reader.moc"
