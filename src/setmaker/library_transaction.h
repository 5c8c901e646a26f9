// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The set maker's transaction on a library: its lock, a run's work folders, the checks made
// under the lock, the moves into place and the settling of interrupted runs.

#include "pictures/picture_library.h"
#include "setmaker/make_set.h"

#include <QString>

#include <optional>
#include <utility>

namespace slydra::makeset {

inline MakeSetResult refused(QString message) {
    return {MakeSetResult::Outcome::Refused, std::move(message), QString()};
}

inline MakeSetResult failed(QString message) {
    return {MakeSetResult::Outcome::Failed, std::move(message), QString()};
}

// Where the tool works in a library: a folder of this name in the pages folder and one of the
// same name in the tiles folder, each on the file system of the files it holds, so that every
// move into place is a rename that either happens whole or not at all. Hidden, so the game never
// lists them.
inline const QString kWorkPrefix = QStringLiteral(".slydra-makeset-");

// In the pages folder's work folder: incoming/ holds the new page once every new file is
// complete, old/ the page it replaces; outgoing/ the page of a set being removed. In the tiles
// folder's: new/ while the tiles are written, then incoming/, and old/ for the tiles replaced.
inline const QString kNew = QStringLiteral("new/");
inline const QString kIncoming = QStringLiteral("incoming/");
inline const QString kOld = QStringLiteral("old/");
inline const QString kOutgoing = QStringLiteral("outgoing/");

// How long a run waits for another that holds the library: making a set takes well under a
// second, so a holder after this long is stuck rather than busy.
inline constexpr int kLockWaitMs = 10'000;

// Held from the first look at a set's files to the last move, so that two runs never interleave
// and each sees the library as the other left it. A lock on the pages folder itself leaves no
// lock file behind in the library.
class LibraryLock {
public:
    explicit LibraryLock(const QString& pagesFolder);
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// The two halves of one run's work, by their common name.
struct WorkFolders {
    QString pages;  // in the pages folder, ending in '/'
    QString tiles;  // in the tiles folder, ending in '/'
};

WorkFolders workNamed(const pictures::PictureLibrary& library, const QString& name);

std::optional<WorkFolders> createWork(const pictures::PictureLibrary& library, QString* error);

// Removes a finished or abandoned run's work, the tiles half first: the pages half is what
// tells an interrupted run's state, so it goes last.
bool removeWork(const WorkFolders& work);

// Brings one run's work to an end that the library can be left in: a set made or removed
// whole, or the library as it was before the run. Safe to repeat after an interruption at any
// point, including its own.
std::optional<QString> settle(const pictures::PictureLibrary& library, const WorkFolders& work,
                              const FileOps::Move& move);

// Settles every run that ended without finishing (killed, or out of power) and removes its
// work folders. Called with the library locked, so none of them belongs to a live run.
std::optional<QString> settleAll(const pictures::PictureLibrary& library,
                                 const FileOps::Move& move);

// What checkTarget checks, for a caller that holds the lock.
MakeSetResult checkTargetUnderLock(const QString& name, const pictures::PictureLibrary& library,
                                   bool force);

MakeSetResult checkLibraryFolder(const QString& libraryDir);

std::optional<QString> renameFile(const QString& from, const QString& to);

// Moves the old set aside, page first, so the game stops listing it before a tile goes; then
// the new one in, tiles first, so its page comes last and the game lists it only when it is
// whole. The page's move is the one moment at which the new set replaces the old.
std::optional<QString> moveIntoPlace(const QString& name, const pictures::PictureLibrary& library,
                                     const WorkFolders& work, const FileOps& ops);

}  // namespace slydra::makeset
