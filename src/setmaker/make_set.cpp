// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "pictures/picture_library.h"
#include "setmaker/library_transaction.h"
#include "setmaker/tile_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <optional>

namespace slydra::makeset {

using pictures::PictureLibrary;

int MakeSetResult::exitCode() const {
    switch (outcome) {
        case Outcome::Made:
            return 0;
        case Outcome::Refused:
            return 2;
        case Outcome::Failed:
            return 1;
    }
    return 1;
}

MakeSetResult checkTarget(const QString& name, const QString& libraryDir, bool force) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    if (MakeSetResult library = checkLibraryFolder(libraryDir); !library) {
        return library;
    }
    const PictureLibrary library(libraryDir);
    // What an interrupted run left is settled first, so that its half-moved files do not pass
    // for a set of this name. A library this user cannot write is only looked at.
    std::optional<LibraryLock> lock;
    if (QFileInfo(library.pagesFolder()).isDir() &&
        ::access(QFile::encodeName(library.pagesFolder()).constData(), W_OK) == 0) {
        lock.emplace(library.pagesFolder());
        if (!lock->error().isEmpty()) {
            return failed(lock->error());
        }
        if (auto error = settleAll(library, FileOps::standard().move)) {
            return failed(*error);
        }
    }
    return checkTargetUnderLock(name, library, force);
}

MakeSetResult makeSet(const QImage& picture, const QString& name, const QString& libraryDir,
                      bool force, const FileOps& ops) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    if (MakeSetResult library = checkLibraryFolder(libraryDir); !library) {
        return library;
    }
    if (picture.isNull()) {
        return failed(QStringLiteral("the picture is empty"));
    }
    if (auto error = checkPictureSize(picture.size())) {
        return failed(*error);
    }

    const PictureLibrary library(libraryDir);
    // Refusals come before anything is created in the library.
    if (!QFileInfo(library.pagesFolder()).isDir()) {
        if (MakeSetResult check = checkTargetUnderLock(name, library, force); !check) {
            return check;
        }
        if (!QDir().mkpath(library.pagesFolder())) {
            return failed(QStringLiteral("cannot create the folder %1").arg(library.pagesFolder()));
        }
    }
    const LibraryLock lock(library.pagesFolder());
    if (!lock.error().isEmpty()) {
        return failed(lock.error());
    }
    // What an interrupted run left is settled first, so that its half-moved files do not pass
    // for a set of this name.
    if (auto error = settleAll(library, ops.move)) {
        return failed(*error);
    }
    if (MakeSetResult check = checkTargetUnderLock(name, library, force); !check) {
        return check;
    }
    if (!QDir().mkpath(library.tilesFolder())) {
        return failed(QStringLiteral("cannot create the folder %1").arg(library.tilesFolder()));
    }

    QString error;
    const std::optional<WorkFolders> work = createWork(library, &error);
    if (!work) {
        return failed(error);
    }
    std::optional<QString> failure = writeNewFiles(name, picture, *work, ops);
    if (!failure) {
        failure = moveIntoPlace(name, library, *work, ops);
    }
    if (auto unsettled = settle(library, *work, ops.move)) {
        return failed(failure ? *failure + QStringLiteral("; ") + *unsettled : *unsettled);
    }
    if (failure) {
        return failed(*failure);
    }
    return {MakeSetResult::Outcome::Made, QString(),
            alikeTiles(cutTiles(picture)).value_or(QString())};
}

MadeFromPicture makeSetFromPicture(const QString& picturePath, const QString& libraryDir,
                                   const QStringList& listedBeside, Crop crop) {
    const PictureRead picture = readPicture(picturePath);
    if (!picture) {
        return {QString(), picture.error, QString()};
    }
    const QString cannot = QStringLiteral("cannot make a picture set from %1: %2");
    if (auto error = checkPictureSize(picture.image.size())) {
        return {QString(), cannot.arg(picturePath, *error), QString()};
    }
    if (!QDir().mkpath(libraryDir)) {
        return {
            QString(),
            cannot.arg(picturePath, QStringLiteral("cannot create the folder %1").arg(libraryDir)),
            QString()};
    }
    const QImage square = squareOf(picture.image, crop);
    const QString base = validNameFrom(QFileInfo(picturePath).completeBaseName());
    // Another run may take the free name between the look and the making; the making refuses
    // then, and the next free name is tried.
    for (int attempt = 0;; ++attempt) {
        const QString name = freeSetName(base, QStringList{libraryDir} + listedBeside);
        const MakeSetResult made = makeSet(square, name, libraryDir, false);
        if (made) {
            return {name, QString(), made.warning};
        }
        if (made.outcome != MakeSetResult::Outcome::Refused || attempt == 3) {
            return {QString(), cannot.arg(picturePath, made.message), QString()};
        }
    }
}

}  // namespace slydra::makeset
