// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/image_list.h"
#include "pictures/picture_library.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace slydra::pictures::test {

// A program folder in a temporary directory, with the images/ and images/images/ folders of a
// picture library, and helpers to fill it.
class LibraryFixture {
public:
    LibraryFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    PictureLibrary library() const { return PictureLibrary(folder()); }
    QString pagesFolder() const { return folder() + QStringLiteral("/images/"); }
    QString tilesFolder() const { return folder() + QStringLiteral("/images/images/"); }
    QString tilePath(const QString& prefix, int k) const;

    bool writeFile(const QString& path, const QByteArray& bytes) const;
    bool writePage(const QString& name) const;
    // All 25 tiles of a set; each tile's colour says which set and tile it is (see tileColour).
    bool writeSet(const QString& prefix, int set) const;
    // High-resolution tiles <prefix>NN@2x.gif for a set, twice the size of writeSet's, coloured as
    // the tiles of set `set`.
    bool writeSharperSet(const QString& prefix, int set) const;
    QString sharperTilePath(const QString& prefix, int k) const;

private:
    QTemporaryDir m_dir;
};

// What stands where the player's library is looked for. Only Usable is a library; each other
// kind must leave the game exactly as if there were none.
enum class PlayerLibrary {
    Usable,        // a folder laid out like the program's
    Missing,       // nothing there
    EmptyFolder,   // a folder with nothing in it
    File,          // a file where the folder should be
    Unreadable,    // a library's folder that its owner may not read
    DanglingLink,  // a link to nothing
};

// Every kind of player's library that the game must pass over as if there were none, each with
// the words a test row names it by.
inline constexpr std::pair<const char*, PlayerLibrary> kBrokenPlayerLibraries[] = {
    {"missing", PlayerLibrary::Missing},
    {"an empty folder", PlayerLibrary::EmptyFolder},
    {"a file", PlayerLibrary::File},
    {"unreadable", PlayerLibrary::Unreadable},
    {"a dangling link", PlayerLibrary::DanglingLink},
};

// Makes `path` the given kind of player's library. Usable and Unreadable take the folder as the
// test filled it (making it if it is not there yet).
bool stagePlayerLibrary(PlayerLibrary kind, const QString& path);
// Gives an Unreadable folder back its permissions so that it can be removed.
void unstagePlayerLibrary(const QString& path);

// The kinds of broken tile file a library can hold.
enum class Bad {
    Missing,
    Directory,
    Fifo,
    DanglingLink,
    LinkToFifo,
    NoReadPermission,
    Empty,
    CutShortInData,
    CutShortBeforeTrailer,
    HeaderOnly,
    CorruptData,
    EndsEarlyInBlocks,
    UnknownBlock,
    Text,
    PngUnderGifName,
    ScreenTooLarge,
    ScreenBomb,
    FrameTooLarge,
    OneColumnTooWide,
    HugeSparseFile,
    JustOverSizeCap,
    FrameOutsideScreen,
    SecondFrameCutShort,
    SecondFrameTooLarge,
    ManyFrames,
};

inline constexpr Bad kAllBad[] = {
    Bad::Missing,
    Bad::Directory,
    Bad::Fifo,
    Bad::DanglingLink,
    Bad::LinkToFifo,
    Bad::NoReadPermission,
    Bad::Empty,
    Bad::CutShortInData,
    Bad::CutShortBeforeTrailer,
    Bad::HeaderOnly,
    Bad::CorruptData,
    Bad::EndsEarlyInBlocks,
    Bad::UnknownBlock,
    Bad::Text,
    Bad::PngUnderGifName,
    Bad::ScreenTooLarge,
    Bad::FrameTooLarge,
    Bad::OneColumnTooWide,
    Bad::HugeSparseFile,
    Bad::JustOverSizeCap,
    Bad::FrameOutsideScreen,
    Bad::SecondFrameCutShort,
    Bad::SecondFrameTooLarge,
    Bad::ManyFrames,
};
// A few words for a test row.
const char* describe(Bad kind);

// Replaces the tile at `path` with the given kind of bad input.
bool stageBadTile(Bad kind, const LibraryFixture& fixture, const QString& path);

// The colour of tile k of set number `set` (1 to 9), and the reverse: "a7" for set 1 tile 7.
QRgb tileColour(int set, int k);

// A picture the list holds before a load, told apart from tiles by its number.
class StartPicture : public board::Picture {
public:
    explicit StartPicture(int number) : m_number(number) {}
    int width() const override { return 1; }
    int height() const override { return 1; }
    int number() const { return m_number; }

private:
    int m_number;
};

// Fills the list with StartPicture 1..count at positions 1..count.
void fillStart(board::ImageList& list, int count);

// The list written out as tokens: "s3" for StartPicture 3, "a7" for tile 7 of set 1, "b7" for set
// 2, and runs collapsed to ranges: "a1-4 s1 a6-25 s2-25". Anything else shows as "?".
QString layout(const board::ImageList& list);

}  // namespace slydra::pictures::test

Q_DECLARE_METATYPE(slydra::pictures::test::Bad)
Q_DECLARE_METATYPE(slydra::pictures::test::PlayerLibrary)
