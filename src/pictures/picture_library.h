// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/image_list.h"
#include "pictures/tile_picture.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace slydra::pictures {

// The outcome of reading one tile file: the picture, or why there is none. The reason is a
// phrase that completes "tile NAME ...", e.g. "is missing" or "is not a readable GIF picture".
struct TileRead {
    std::shared_ptr<const TilePicture> picture;
    QString reason;

    explicit operator bool() const { return picture != nullptr; }
};

// Which tile stopped a whole set from loading, and why.
struct SetLoadFailure {
    int tile = 0;      // 1 to 25
    QString fileName;  // the tile's file name without its folder, e.g. "bird_07.gif"
    QString reason;    // as in TileRead::reason
};

// The picture sets the game can play: those that ship beside the program and, where one is
// given, those in the player's own library. Each library has a page file per set in
// <folder>/images/ whose name gives the set's prefix, and 25 GIF tiles <prefix>01.gif to
// <prefix>25.gif in <folder>/images/images/. Where both libraries hold a set's page, the
// player's copy is the one played as long as it loads whole; otherwise the program's is.
class PictureLibrary {
public:
    static constexpr int kTileCount = 25;
    // Files above this size are refused without being read: a real tile is a few KiB.
    static constexpr qint64 kMaxTileBytes = 16 * 1024 * 1024;
    // Pictures whose screen or frame declares a larger side are refused before any pixel memory
    // is claimed: a tile is shown in a cell of about 68 pixels, 136 at twice the density.
    static constexpr int kMaxTileSide = 1024;
    // Larger pictures are scaled down to this side once, when they are read, so that a set
    // never holds more than a cell can show at twice the density.
    static constexpr int kKeptTileSide = 140;

    // `playerFolder` may be empty, missing or unusable: then only the program's sets are played.
    // Above a `devicePixelRatio` of 1 a set's high-resolution tiles are preferred (see
    // LoadTileSet).
    explicit PictureLibrary(QString programFolder, QString playerFolder = QString(),
                            qreal devicePixelRatio = 1.0);

    // The folder of the running executable with symlinks resolved, so a program started through
    // a link still finds the pictures beside the real file. Needs a QCoreApplication.
    static QString programFolder();
    // The player's own library, $XDG_DATA_HOME/slydra (by default ~/.local/share/slydra), laid
    // out like the program's. It may not exist; it is empty when the player has no home.
    static QString playerFolder();

    // The program's library; pagesFolder() and tilesFolder() are its folders.
    const QString& folder() const { return m_folder; }
    const QString& playerLibraryFolder() const { return m_playerFolder; }
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    QString pagesFolder() const;
    QString tilesFolder() const;

    // The names of the page files of both libraries, one entry per name, sorted so the list
    // never changes order between runs. A missing or unreadable folder lists nothing.
    QStringList ListPictureSets() const;

    // The folder the tiles of the set with this prefix are read from first: the player's
    // library when it holds that set's page `entry`, the program's otherwise. An empty entry
    // stands for the page the prefix is made from ("bird_" for "bird.html"), so a page such as
    // "bird.html.html", whose prefix is bird's too, never takes bird's place.
    QString tilesFolderFor(const QString& prefix, const QString& entry = QString()) const;

    // The tile prefix of a page: every ".html" removed, then "_" appended ("bird.html" gives
    // "bird_"; "x.htm" keeps its extension and gives "x.htm_").
    static QString prefixFor(const QString& entry);
    // The page of the set `name`: "bird" gives "bird.html".
    static QString pageFileName(const QString& name) { return name + QStringLiteral(".html"); }

    // The checks and decoding that readTileFile gives a tile's bytes once it has read them: one
    // pass of giflib over the data, which yields the first frame's pixels.
    static TileRead decodeTile(const QByteArray& data);

    // The full path of tile k (1 to 25) of the set with this prefix, in the library that set is
    // played from. Throws std::out_of_range for any other k.
    QString tileFileName(const QString& prefix, int k) const;
    // The full paths of tiles 1 to 25 of that set, its library looked up once.
    QStringList tileFileNames(const QString& prefix) const;

    // Reads one tile file, as it is, without ever blocking or claiming unbounded memory:
    // anything but a regular file is refused before it is opened, oversized files and pictures
    // before they are read. A picture larger than kKeptTileSide is kept scaled down to it; its
    // width() and height() stay those of the file.
    static TileRead readTileFile(const QString& path);

    // Where a tile has a high-resolution picture of twice its size beside it, NAME_NN@2x.gif, and
    // the device pixel ratio is above 1, that picture is loaded in its place; where it is missing
    // or unreadable the tile itself is, without a word. Whether a tile counts as unreadable is
    // always judged by the tile itself, so a set loads or fails alike at every ratio. At ratio 1
    // no high-resolution picture is looked at.
    //
    // Start-up load. With skipUnreadable on, tile k goes to position k, and a tile that cannot be
    // read (or whose position lies past the end of the list) is passed over silently, so the
    // pictures behind it move up into its place. With it off, the set loads whole or not at all
    // (see loadWholeSet); use loadWholeSet directly to learn why it did not.
    void LoadTileSet(board::ImageList& list, const QString& prefix, bool skipUnreadable) const;

    // The start-up load in its parts, so that the tiles can be read on other threads while the
    // window builds its controls (see set_reader.h). readTileAtRatio reads one tile of a set as
    // every load does, the high-resolution picture in its place where one is taken, and touches
    // nothing but the files: several may run at once. readTiles reads tiles `first` to `last` of
    // a set in order. playableTiles then takes all 25 of them: a player's copy that did not read
    // whole is passed over, without a word, for the program's tiles of that prefix, read there.
    // insertReadable puts tiles 1 to 25, in order, into the list by the start-up rule of
    // LoadTileSet with skipping on.
    TileRead readTileAtRatio(const QString& path) const;
    std::vector<TileRead> readTiles(const QString& prefix, int first = 1,
                                    int last = kTileCount) const;
    std::vector<TileRead> playableTiles(const QString& prefix, std::vector<TileRead> tiles) const;
    static void insertReadable(board::ImageList& list, std::vector<TileRead> tiles);

    // Reads and checks all 25 tiles first. If any fails, the list is left untouched and the first
    // failing tile is returned; otherwise the tiles go to positions 1 to 25, in front of what was
    // there. `entry` is the page the set was chosen by (see tilesFolderFor). Where the player's
    // copy fails and the program lists the same page, the program's set is loaded instead and
    // the copy's failure goes to `passedOver`; where that fails too, the copy's failure is
    // returned.
    std::optional<SetLoadFailure> loadWholeSet(
        board::ImageList& list, const QString& prefix, const QString& entry = QString(),
        std::optional<SetLoadFailure>* passedOver = nullptr) const;

    // The message for the player when their own copy of the chosen set was passed over.
    QString passedOverMessage(const QString& entry, const SetLoadFailure& failure) const;

    // The message for the player when the chosen set cannot be loaded.
    static QString failureMessage(const QString& entry, const SetLoadFailure& failure);

    // A name as a message shows it: on one line, a line break, a tab or another control
    // character written as its escape ("\n", "\t", "\u001B"), and a name of more than
    // kShownNameLength characters shortened in the middle, keeping both ends.
    static QString shownName(const QString& name);
    static constexpr qsizetype kShownNameLength = 40;

private:
    bool hasPlayersCopy(const QString& prefix, const QString& entry = QString()) const;
    QString playerTilesFolder() const;
    std::vector<TileRead> readTilesFrom(const QString& folder, const QString& prefix, int first,
                                        int last) const;
    std::optional<SetLoadFailure> loadWholeSetFrom(board::ImageList& list, const QString& folder,
                                                   const QString& prefix) const;

    QString m_folder;
    QString m_playerFolder;
    qreal m_devicePixelRatio;
};

}  // namespace slydra::pictures
