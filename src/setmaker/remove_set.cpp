// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "setmaker/library_transaction.h"
#include "setmaker/set_files.h"

#include "pictures/picture_library.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace slydra::makeset {

using pictures::PictureLibrary;

namespace {

// What of a set is in the library: its page, and those of its tiles that are there.
struct SetInLibrary {
    bool page = false;
    QStringList tiles;

    bool isEmpty() const { return !page && tiles.isEmpty(); }
};

SetInLibrary findSet(const QString& name, const PictureLibrary& library) {
    SetInLibrary set;
    set.page = present(library.pagesFolder() + pageFileName(name));
    for (const QString& tile : tileFiles(name)) {
        if (present(library.tilesFolder() + tile)) {
            set.tiles.append(tile);
        }
    }
    return set;
}

MakeSetResult noSuchSet(const QString& name, const PictureLibrary& library) {
    return refused(
        QStringLiteral("there is no picture set \"%1\" in %2").arg(name, library.pagesFolder()));
}

// Moves the set into `work`, the page first: from then on the game no longer lists the set, and
// an interrupted removal is finished by the next run. Gives the tiles moved and the failure
// that stopped the moves, if one did.
std::pair<QStringList, std::optional<QString>> moveOut(const QString& name, const SetInLibrary& set,
                                                       const PictureLibrary& library,
                                                       const WorkFolders& work,
                                                       const FileOps& ops) {
    const QString page = pageFileName(name);
    QStringList moved;
    if (set.page) {
        if (auto failure = ops.move(library.pagesFolder() + page, work.pages + kOutgoing + page)) {
            return {moved, failure};
        }
    }
    for (const QString& tile : set.tiles) {
        if (auto failure = ops.move(library.tilesFolder() + tile, work.tiles + kOld + tile)) {
            return {moved, failure};
        }
        moved.append(tile);
    }
    return {moved, std::nullopt};
}

// Puts back what moveOut moved, the page last, so the set is there whole as before. Whether
// all went back.
bool putBack(const QString& name, const QStringList& moved, const PictureLibrary& library,
             const WorkFolders& work, const FileOps& ops) {
    const QString page = pageFileName(name);
    bool restored = true;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        restored = !ops.move(work.tiles + kOld + *it, library.tilesFolder() + *it) && restored;
    }
    if (present(work.pages + kOutgoing + page)) {
        restored =
            !ops.move(work.pages + kOutgoing + page, library.pagesFolder() + page) && restored;
    }
    return restored;
}

// Takes the set out of the library through a run's work folders, all or nothing.
MakeSetResult takeOut(const QString& name, const SetInLibrary& set, const PictureLibrary& library,
                      const FileOps& ops) {
    QString error;
    const std::optional<WorkFolders> work = createWork(library, &error);
    if (!work) {
        return failed(error);
    }
    if (!QDir().mkpath(work->pages + kOutgoing) || !QDir().mkpath(work->tiles + kOld)) {
        removeWork(*work);
        return failed(QStringLiteral("cannot write to the picture library %1").arg(work->pages));
    }
    const auto [moved, failure] = moveOut(name, set, library, *work, ops);
    if (failure) {
        if (putBack(name, moved, library, *work, ops)) {
            removeWork(*work);
        }
        return failed(*failure);
    }
    if (!removeWork(*work)) {
        return failed(QStringLiteral("cannot remove the work folders %1 and %2")
                          .arg(work->pages, work->tiles));
    }
    return {};
}

}  // namespace

MakeSetResult removeSet(const QString& name, const QString& libraryDir, const FileOps& ops) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    const PictureLibrary library(libraryDir);
    if (!QFileInfo(library.pagesFolder()).isDir()) {
        return noSuchSet(name, library);
    }
    const LibraryLock lock(library.pagesFolder());
    if (!lock.error().isEmpty()) {
        return failed(lock.error());
    }
    if (auto error = settleAll(library, ops.move)) {
        return failed(*error);
    }
    // A page that plays these tiles under another name would be left without them.
    if (MakeSetResult check = checkTargetUnderLock(name, library, true); !check) {
        return check;
    }
    const SetInLibrary set = findSet(name, library);
    if (set.isEmpty()) {
        return noSuchSet(name, library);
    }
    return takeOut(name, set, library, ops);
}

}  // namespace slydra::makeset
