// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pictures/picture_library.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace slydra::makeset {

// A set is a square picture cut into 5 x 5 tiles of 70 x 70 pixels, and again into tiles of
// 140 x 140 for screens of twice the density.
inline constexpr int kTileSide = 70;
inline constexpr int kTilesPerSide = 5;
inline constexpr int kTileCount = kTilesPerSide * kTilesPerSide;
inline constexpr int kSetSide = kTileSide * kTilesPerSide;
inline constexpr int kTileSide2x = 2 * kTileSide;
inline constexpr int kSetSide2x = 2 * kSetSide;
inline constexpr int kMaxNameLength = 64;

// Pictures that declare more than this are refused before a pixel is decoded: a 100-megapixel
// photo is already far beyond any camera a player is likely to own.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
inline constexpr int kMaxPictureSide = 32768;
// And what a picture may take once decoded: as many pixels in 32-bit colour, or half as many of
// 16 bits a channel.
inline constexpr qint64 kMaxPictureBytes = 4 * kMaxPicturePixels;
// What the decoder may claim at most; covers kMaxPicturePixels in 32-bit colour with room to
// spare for decoders that hold a second buffer.
inline constexpr int kAllocationLimitMiB = 1024;
// Gives Qt's picture decoders that limit, for the whole process. Every decoding thread reads the
// one setting, so a program calls this once, on its main thread, before it starts any thread,
// and nothing sets it again: the tool's main does, the readers never.
void limitDecoderMemory();

// Why `name` cannot name a picture set, or nothing when it can. Only ASCII letters, digits, '-'
// and '_' are allowed: the name becomes file names in the library and must mean the same on every
// file system and in every locale.
std::optional<QString> validateName(const QString& name);

// A valid name made from any text, such as a file's base name: every character outside A-Z,
// a-z, 0-9, '-' and '_' becomes '-', and the result is cut to kMaxNameLength. An empty text
// gives "picture".
QString validNameFrom(const QString& baseName);

// The first of NAME, NAME-2, NAME-3, ... (each within kMaxNameLength) that no set uses in any of
// `libraryDirs` (folders that hold images/): no page lists it and no file of it is present.
// `name` must be valid.
QString freeSetName(const QString& name, const QStringList& libraryDirs);

// A decoded picture, or why there is none (a phrase such as "is not a picture Qt can read").
struct PictureRead {
    QImage image;
    QString error;

    explicit operator bool() const { return !image.isNull(); }
};

// Reads a picture file in any format Qt reads, turned upright as its EXIF orientation says. A
// picture far larger than a set needs is decoded at a reduced size (JPEG decoders then skip
// most of their work), its shorter side no smaller than kSetSide2x; it keeps its proportions,
// so the square cut from it is the same part of the picture.
PictureRead readPicture(const QString& path);

// Which square of a picture that is not square becomes the set.
enum class Crop { Centre, Top, Bottom, Left, Right };

// The crop a word names ("centre", "top", "bottom", "left", "right"), or nothing.
std::optional<Crop> cropNamed(const QString& word);

// The largest square of `picture` that `crop` chooses: Top and Bottom choose along the height of
// a tall picture, Left and Right along the width of a wide one; any other case is centred.
QImage squareOf(const QImage& picture, Crop crop);

// Why a picture of this size cannot become a set, or nothing when it can.
std::optional<QString> checkPictureSize(QSize size);

// The largest centred square of `picture`, composited on white and scaled smoothly to 5 x 5
// tiles of `tileSide` pixels, cut into its 25 tiles in reading order: tile 1 top left, tile 25
// bottom right. The picture must pass checkPictureSize.
std::vector<QImage> cutTiles(const QImage& picture, int tileSide = kTileSide);

// Why a puzzle of these tiles would be hard to read, or nothing: two or more tiles are identical,
// or most of them are each a single flat colour.
std::optional<QString> alikeTiles(const std::vector<QImage>& tiles);

// The page of a set: the whole picture as a 5 x 5 table of its tiles, as a browser shows it.
QByteArray pageHtml(const QString& name);

// File names of a set in the library: "NAME.html", "NAME_01.gif" to "NAME_25.gif", and the
// tiles for screens of twice the density, "NAME_01@2x.gif" to "NAME_25@2x.gif".
QString pageFileName(const QString& name);
QString tileFileName(const QString& name, int k);
QString tileFileName2x(const QString& name, int k);

// The file operations makeSet uses, so a test can make one of them fail half-way. Each returns
// nothing on success, otherwise a message for the user.
struct FileOps {
    using WriteTile = std::function<std::optional<QString>(const QImage&, const QString& path)>;
    using Move = std::function<std::optional<QString>(const QString& from, const QString& to)>;

    WriteTile writeTile;  // by default slydra::gif::writeGif
    Move move;            // by default rename(2), which replaces `to` atomically

    static FileOps standard();
};

struct MakeSetResult {
    enum class Outcome {
        Made,     // the set is in the library
        Refused,  // the name or the library state does not allow it; nothing was written
        Failed,   // something went wrong; the library is as it was
    };

    Outcome outcome = Outcome::Made;
    QString message;  // one line for the user; empty when made
    QString
        warning;  // when made: one line, if its tiles look so alike that it will be hard to play

    explicit operator bool() const { return outcome == Outcome::Made; }
    // 0 when made, 2 when refused (a usage error), 1 when failed.
    int exitCode() const;
};

// Whether a set `name` may be made in the library folder `libraryDir` (the folder that holds
// images/): checks the name, that the folder exists, and that nothing of another set or of an
// existing set of this name (unless `force`) stands in the way. Writes no set, but first settles
// what an interrupted earlier run left (see makeSet).
MakeSetResult checkTarget(const QString& name, const QString& libraryDir, bool force);

// Makes the set: checks as checkTarget does, cuts `picture` into its 25 tiles and its 25 tiles
// for screens of twice the density, writes them and the page into hidden work folders in the
// library and moves them into place only when all are complete, the page last. With `force`,
// an existing set of that name is replaced; on any failure the old set is put back.
//
// The library is locked for the whole run, so of two runs making the same name one makes it and
// the other finds it there. A run that was killed, or lost power, is finished or undone by the
// next run that writes to the library, which also removes its work folders: at every moment the
// game lists either the old set whole, or the new one whole, or (while the page is aside)
// neither.
MakeSetResult makeSet(const QImage& picture, const QString& name, const QString& libraryDir,
                      bool force, const FileOps& ops = FileOps::standard());

// Removes the set `name` from the library at `libraryDir`, all or nothing, with the same lock
// and the same care for interrupted runs as makeSet. Refused when there is no such set.
MakeSetResult removeSet(const QString& name, const QString& libraryDir,
                        const FileOps& ops = FileOps::standard());

// A set made from a picture file, as a picture dropped on the game's window makes one.
struct MadeFromPicture {
    QString name;     // the set's name; empty when nothing was made
    QString message;  // when nothing was made: one line that names the file and says why
    QString warning;  // when made, but the player may want to know: tiles that look alike

    explicit operator bool() const { return !name.isEmpty(); }
};

// Reads the picture at `picturePath`, names the set after the file (validNameFrom, then
// freeSetName over `libraryDir` and `listedBeside`, the other libraries whose sets the game
// lists with it) and makes it in `libraryDir`, creating the folders it needs. Never replaces a
// set. On any failure nothing in the libraries has changed.
MadeFromPicture makeSetFromPicture(
    const QString& picturePath,
    const QString& libraryDir = pictures::PictureLibrary::playerFolder(),
    const QStringList& listedBeside = {}, Crop crop = Crop::Centre);

}  // namespace slydra::makeset
