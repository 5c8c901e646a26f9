// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/library_transaction.h"

#include "setmaker/set_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace slydra::makeset {

using pictures::PictureLibrary;

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The set whose page lies in `folder`, if one does.
std::optional<QString> setNameIn(const QString& folder) {
    for (const QString& entry : entriesOf(folder)) {
        if (entry.endsWith(QStringLiteral(".html"))) {
            return entry.chopped(5);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> renameFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return QStringLiteral("cannot move %1 to %2: %3").arg(from, to, qt_error_string(errno));
    }
    return std::nullopt;
}

LibraryLock::LibraryLock(const QString& pagesFolder) {
    m_fd = ::open(QFile::encodeName(pagesFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open the picture library %1: %2")
                      .arg(pagesFolder, qt_error_string(errno));
        return;
    }
    // Only this run's own wait is known: how long the other has held the library is not.
    const auto start = std::chrono::steady_clock::now();
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            m_error = QStringLiteral("cannot lock the picture library %1: %2")
                          .arg(pagesFolder, qt_error_string(errno));
            return;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= std::chrono::milliseconds(kLockWaitMs)) {
            m_error = QStringLiteral(
                          "the picture library %1 is busy: another program is writing to it, and "
                          "this run waited %2 seconds for it to finish; try again later")
                          .arg(pagesFolder)
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LibraryLock::~LibraryLock() {
    if (m_fd >= 0) {
        ::close(m_fd);  // and with it the lock
    }
}

WorkFolders workNamed(const PictureLibrary& library, const QString& name) {
    return {library.pagesFolder() + name + QLatin1Char('/'),
            library.tilesFolder() + name + QLatin1Char('/')};
}

std::optional<WorkFolders> createWork(const PictureLibrary& library, QString* error) {
    QByteArray pattern = QFile::encodeName(library.pagesFolder() + kWorkPrefix + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        *error = QStringLiteral("cannot write to the picture library %1: %2")
                     .arg(library.pagesFolder(), qt_error_string(errno));
        return std::nullopt;
    }
    const WorkFolders work = workNamed(library, QFileInfo(QFile::decodeName(pattern)).fileName());
    if (::mkdir(QFile::encodeName(work.tiles).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot write to the tiles folder %1: %2")
                     .arg(library.tilesFolder(), qt_error_string(errno));
        QDir(work.pages).removeRecursively();
        return std::nullopt;
    }
    return work;
}

// Removes a finished or abandoned run's work, the tiles half first: the pages half is what
// tells an interrupted run's state, so it goes last.
bool removeWork(const WorkFolders& work) {
    bool removed = !present(work.tiles) || QDir(work.tiles).removeRecursively();
    removed = (!present(work.pages) || QDir(work.pages).removeRecursively()) && removed;
    return removed;
}

namespace {

// Moves for settling a run: each one only if its file is there, and the moves go on after a
// failure, so that as much as possible is put back; the first failure is what the user is told.
class SettlingMoves {
public:
    explicit SettlingMoves(const FileOps::Move& move) : m_move(move) {}

    void moveIfPresent(const QString& from, const QString& to) {
        if (present(from)) {
            if (auto failure = m_move(from, to); failure && !m_firstFailure) {
                m_firstFailure = failure;
            }
        }
    }
    bool failed() const { return m_firstFailure.has_value(); }
    const std::optional<QString>& firstFailure() const { return m_firstFailure; }

private:
    const FileOps::Move& m_move;
    std::optional<QString> m_firstFailure;
};

// A removal whose page had gone: its tiles follow, until a move fails.
void finishRemoval(const QString& name, const PictureLibrary& library, const WorkFolders& work,
                   SettlingMoves& moves) {
    for (const QString& tile : tileFiles(name)) {
        if (present(library.tilesFolder() + tile) && !moves.failed()) {
            QDir().mkpath(work.tiles + kOld);
            moves.moveIfPresent(library.tilesFolder() + tile, work.tiles + kOld + tile);
        }
    }
}

// A making whose new page never came in: the new tiles that did go back out, the old files in.
void undoMaking(const QString& name, const PictureLibrary& library, const WorkFolders& work,
                SettlingMoves& moves) {
    for (const QString& tile : tileFiles(name)) {
        if (!present(work.tiles + kIncoming + tile)) {
            moves.moveIfPresent(library.tilesFolder() + tile, work.tiles + kIncoming + tile);
        }
    }
    for (const QString& tile : entriesOf(work.tiles + kOld)) {
        moves.moveIfPresent(work.tiles + kOld + tile, library.tilesFolder() + tile);
    }
    for (const QString& page : entriesOf(work.pages + kOld)) {
        moves.moveIfPresent(work.pages + kOld + page, library.pagesFolder() + page);
    }
    if (!moves.failed()) {
        // The library is as it was; without incoming/ the work reads as abandoned.
        QDir(work.pages + kIncoming).removeRecursively();
    }
}

bool isGif(const QString& file) {
    return file.endsWith(QStringLiteral(".gif"));
}

// An earlier version of the tool kept the old set's tiles beside its page and had no marker of
// its progress.
bool holdsEarlierVersionsWork(const WorkFolders& work) {
    const QStringList aside = entriesOf(work.pages + kOld);
    return std::any_of(aside.begin(), aside.end(), isGif);
}

// The old set of an earlier version's run goes back whole, over any new tiles, its page last.
void putBackEarlierVersionsSet(const PictureLibrary& library, const WorkFolders& work,
                               SettlingMoves& moves) {
    const QStringList aside = entriesOf(work.pages + kOld);
    for (const QString& file : aside) {
        if (isGif(file)) {
            moves.moveIfPresent(work.pages + kOld + file, library.tilesFolder() + file);
        }
    }
    for (const QString& file : aside) {
        if (!isGif(file)) {
            moves.moveIfPresent(work.pages + kOld + file, library.pagesFolder() + file);
        }
    }
}

}  // namespace

std::optional<QString> settle(const PictureLibrary& library, const WorkFolders& work,
                              const FileOps::Move& move) {
    SettlingMoves moves(move);
    if (const auto removed = setNameIn(work.pages + kOutgoing)) {
        finishRemoval(*removed, library, work, moves);
    } else if (const auto made = setNameIn(work.pages + kIncoming)) {
        undoMaking(*made, library, work, moves);
    } else if (holdsEarlierVersionsWork(work)) {
        putBackEarlierVersionsSet(library, work, moves);
    }
    // Otherwise the run had not touched the library, or its new page is in: either way the
    // work folders hold nothing the library needs.
    if (moves.failed()) {
        return QStringLiteral(
                   "%1; the picture library could not be fully restored, the files "
                   "are kept in %2 and %3")
            .arg(*moves.firstFailure(), work.pages, work.tiles);
    }
    if (!removeWork(work)) {
        return QStringLiteral("cannot remove the work folders %1 and %2")
            .arg(work.pages, work.tiles);
    }
    return std::nullopt;
}

// Settles every run that ended without finishing (killed, or out of power) and removes its
// work folders. Called with the library locked, so none of them belongs to a live run.
std::optional<QString> settleAll(const PictureLibrary& library, const FileOps::Move& move) {
    QStringList names;
    for (const QString& folder : {library.pagesFolder(), library.tilesFolder()}) {
        for (const QString& entry :
             QDir(folder).entryList({kWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
            if (!names.contains(entry)) {
                names.append(entry);
            }
        }
    }
    for (const QString& name : names) {
        if (auto error = settle(library, workNamed(library, name), move)) {
            return error;
        }
    }
    return std::nullopt;
}

// What checkTarget checks, for a caller that holds the lock.
MakeSetResult checkTargetUnderLock(const QString& name, const PictureLibrary& library, bool force) {
    const QString prefix = name + QLatin1Char('_');
    const QString page = pageFileName(name);
    // The game finds tiles by the prefix of a page, and prefixFor drops every ".html", so pages
    // such as "NAME.html.html" play the very tiles this set would write. Replacing them would
    // change what that other entry shows, and the game would list one set twice, so not even
    // --force overrides this: the player has to decide what the other page is for.
    for (const QString& entry : library.ListPictureSets()) {
        if (entry != page && PictureLibrary::prefixFor(entry) == prefix) {
            return refused(QStringLiteral("the page %1 in %2 already plays the tiles %3 to %4; "
                                          "rename or remove it first")
                               .arg(entry, library.pagesFolder(), tileFileName(name, 1),
                                    tileFileName(name, kTileCount)));
        }
    }

    // Tiles are always the prefix and exactly two digits, so only this prefix can produce these
    // tile names; any of them already present belongs to this set, with or without its page.
    bool found = false;
    for (const QString& file : setFiles(name)) {
        const QString path = (file == page ? library.pagesFolder() : library.tilesFolder()) + file;
        const std::optional<mode_t> mode = entryMode(path);
        if (!mode) {
            continue;
        }
        if (S_ISDIR(*mode)) {
            return refused(
                QStringLiteral("%1 is a folder, not a file; move it out of the way first")
                    .arg(path));
        }
        found = true;
    }
    if (found && !force) {
        return refused(QStringLiteral("the picture set \"%1\" already exists in %2; use --force "
                                      "to replace it")
                           .arg(PictureLibrary::shownName(name), library.pagesFolder()));
    }
    return {};
}

MakeSetResult checkLibraryFolder(const QString& libraryDir) {
    const QFileInfo library(libraryDir);
    if (!library.exists()) {
        return failed(
            QStringLiteral("the picture library folder %1 does not exist").arg(libraryDir));
    }
    if (!library.isDir()) {
        return failed(QStringLiteral("the picture library %1 is not a folder").arg(libraryDir));
    }
    return {};
}

// Moves the old set aside, page first, so the game stops listing it before a tile goes; then
// the new one in, tiles first, so its page comes last and the game lists it only when it is
// whole. The page's move is the one moment at which the new set replaces the old.
std::optional<QString> moveIntoPlace(const QString& name, const PictureLibrary& library,
                                     const WorkFolders& work, const FileOps& ops) {
    const QString page = pageFileName(name);
    if (!QDir().mkpath(work.tiles + kOld) || !QDir().mkpath(work.pages + kOld)) {
        return QStringLiteral("cannot write to the picture library %1").arg(work.pages);
    }
    if (present(library.pagesFolder() + page)) {
        if (auto error = ops.move(library.pagesFolder() + page, work.pages + kOld + page)) {
            return error;
        }
    }
    const QStringList tiles = tileFiles(name);
    for (const QString& tile : tiles) {
        if (present(library.tilesFolder() + tile)) {
            if (auto error = ops.move(library.tilesFolder() + tile, work.tiles + kOld + tile)) {
                return error;
            }
        }
    }
    for (const QString& tile : tiles) {
        if (auto error = ops.move(work.tiles + kIncoming + tile, library.tilesFolder() + tile)) {
            return error;
        }
    }
    return ops.move(work.pages + kIncoming + page, library.pagesFolder() + page);
}

}  // namespace slydra::makeset
