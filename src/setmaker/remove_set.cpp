// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "setmaker/library_transaction.h"
#include "setmaker/set_files.h"

#include "pictures/picture_library.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace slydra::makeset {

using pictures::PictureLibrary;

MakeSetResult removeSet(const QString& name, const QString& libraryDir, const FileOps& ops) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    const PictureLibrary game(libraryDir);
    const auto nothing = [&] {
        return refused(
            QStringLiteral("there is no picture set \"%1\" in %2").arg(name, game.pagesFolder()));
    };
    if (!QFileInfo(game.pagesFolder()).isDir()) {
        return nothing();
    }
    const LibraryLock lock(game.pagesFolder());
    if (!lock.error().isEmpty()) {
        return failed(lock.error());
    }
    if (auto error = settleAll(game, ops.move)) {
        return failed(*error);
    }
    // A page that plays these tiles under another name would be left without them.
    const MakeSetResult check = checkLocked(name, game, true);
    if (!check) {
        return check;
    }
    const QString page = pageFileName(name);
    QStringList tiles = tileFiles(name);
    tiles.erase(
        std::remove_if(tiles.begin(), tiles.end(),
                       [&](const QString& tile) { return !present(game.tilesFolder() + tile); }),
        tiles.end());
    if (!present(game.pagesFolder() + page) && tiles.isEmpty()) {
        return nothing();
    }

    QString error;
    const std::optional<Work> work = createWork(game, &error);
    if (!work) {
        return failed(error);
    }
    if (!QDir().mkpath(work->pages + kOutgoing) || !QDir().mkpath(work->tiles + kOld)) {
        removeWork(*work);
        return failed(QStringLiteral("cannot write to the picture library %1").arg(work->pages));
    }
    // The page goes first: from then on the game no longer lists the set, and an interrupted
    // removal is finished by the next run.
    std::optional<QString> failure;
    if (present(game.pagesFolder() + page)) {
        failure = ops.move(game.pagesFolder() + page, work->pages + kOutgoing + page);
    }
    std::vector<QString> moved;
    for (const QString& tile : tiles) {
        if (failure) {
            break;
        }
        failure = ops.move(game.tilesFolder() + tile, work->tiles + kOld + tile);
        if (!failure) {
            moved.push_back(tile);
        }
    }
    if (failure) {
        // Put back what has gone, the page last, so the set is there whole as before.
        bool restored = true;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            restored = !ops.move(work->tiles + kOld + *it, game.tilesFolder() + *it) && restored;
        }
        if (present(work->pages + kOutgoing + page)) {
            restored =
                !ops.move(work->pages + kOutgoing + page, game.pagesFolder() + page) && restored;
        }
        if (restored) {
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

}  // namespace slydra::makeset
