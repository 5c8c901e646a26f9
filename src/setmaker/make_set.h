// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace slydra::makeset {

// The board is 5 x 5 cells of 70 x 70 pixels; a set is a square picture cut to fit it exactly.
inline constexpr int kTileSide = 70;
inline constexpr int kTilesPerSide = 5;
inline constexpr int kTileCount = kTilesPerSide * kTilesPerSide;
inline constexpr int kSetSide = kTileSide * kTilesPerSide;
inline constexpr int kMaxNameLength = 64;

// Pictures that declare more than this are refused before a pixel is decoded: a 100-megapixel
// photo is already far beyond any camera a player is likely to own.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
inline constexpr int kMaxPictureSide = 32768;
// What the decoder may claim at most; covers kMaxPicturePixels in 32-bit colour with room to
// spare for decoders that hold a second buffer.
inline constexpr int kAllocationLimitMiB = 1024;

// Why `name` cannot name a picture set, or nothing when it can. Only ASCII letters, digits, '-'
// and '_' are allowed: the name becomes file names in the library and must mean the same on every
// file system and in every locale.
std::optional<QString> validateName(const QString& name);

// A decoded picture, or why there is none (a phrase such as "is not a picture Qt can read").
struct PictureRead {
    QImage image;
    QString error;

    explicit operator bool() const { return !image.isNull(); }
};

// Reads a picture file in any format Qt reads, turned upright as its EXIF orientation says.
PictureRead readPicture(const QString& path);

// Why a picture of this size cannot become a set, or nothing when it can.
std::optional<QString> checkPictureSize(QSize size);

// The largest centred square of `picture`, composited on white and scaled smoothly to the board,
// cut into its 25 tiles in reading order: tile 1 top left, tile 25 bottom right. The picture
// must pass checkPictureSize.
std::vector<QImage> cutTiles(const QImage& picture);

// The page of a set: the whole picture as a 5 x 5 table of its tiles, as a browser shows it.
QByteArray pageHtml(const QString& name);

// File names of a set in the library: "NAME.html" and "NAME_01.gif" to "NAME_25.gif".
QString pageFileName(const QString& name);
QString tileFileName(const QString& name, int k);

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

    explicit operator bool() const { return outcome == Outcome::Made; }
    // 0 when made, 2 when refused (a usage error), 1 when failed.
    int exitCode() const;
};

// Whether a set `name` may be made in the library folder `libraryDir` (the folder that holds
// images/): checks the name, that the folder exists, and that nothing of another set or of an
// existing set of this name (unless `force`) stands in the way. Writes nothing.
MakeSetResult checkTarget(const QString& name, const QString& libraryDir, bool force);

// Makes the set: checks as checkTarget does, cuts `picture`, writes its 25 tiles and its page to
// a hidden folder in the library and moves them into place only when all are complete. With
// `force`, an existing set of that name is replaced; on any failure the old set is put back.
MakeSetResult makeSet(const QImage& picture, const QString& name, const QString& libraryDir,
                      bool force, const FileOps& ops = FileOps::standard());

}  // namespace slydra::makeset
