// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "pictures/picture_library.h"
#include "setmaker/gif_writer.h"
#include "setmaker/jpeg_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRect>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

namespace slydra::makeset {

namespace {

using pictures::PictureLibrary;

MakeSetResult refused(QString message) {
    return {MakeSetResult::Outcome::Refused, std::move(message), QString()};
}

MakeSetResult failed(QString message) {
    return {MakeSetResult::Outcome::Failed, std::move(message), QString()};
}

bool allowedInName(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'_';
}

// A character as the user can recognise it in a one-line message, even when it is a control
// character or a space that would vanish in the output.
QString describe(QChar c) {
    if (c == QLatin1Char(' ')) {
        return QStringLiteral("a space");
    }
    if (c == QLatin1Char('\n')) {
        return QStringLiteral("a line break");
    }
    if (c == QLatin1Char('\t')) {
        return QStringLiteral("a tab");
    }
    if (c.isPrint() && !c.isSpace()) {
        return QStringLiteral("'%1'").arg(c);
    }
    return QStringLiteral("U+") + QString::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
}

// The name as it can be shown on one line of a message: the game's own rule.
QString printable(const QString& name) {
    return pictures::PictureLibrary::shownName(name);
}

// lstat(), so a dangling symlink counts as present: it occupies the name all the same.
std::optional<mode_t> entryMode(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode;
}

// giflib creates its files readable by their owner only; a library installed for every user
// needs tiles that every user's game can read, so the files get what the umask allows.
// Read once, before any thread is started: reading the umask means setting it for a moment.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void makeReadableAsUsual(const QString& path, mode_t mask) {
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

std::optional<QString> renameFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return QStringLiteral("cannot move %1 to %2: %3").arg(from, to, qt_error_string(errno));
    }
    return std::nullopt;
}

std::optional<QString> writePage(const QByteArray& html, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.flush()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

// The tiles of one set, the 70-pixel ones and those for screens of twice the density.
QStringList tileFiles(const QString& name) {
    QStringList files;
    for (int k = 1; k <= kTileCount; ++k) {
        files.append(tileFileName(name, k));
        files.append(tileFileName2x(name, k));
    }
    return files;
}

// All files of one set, page first.
QStringList setFiles(const QString& name) {
    return QStringList{pageFileName(name)} + tileFiles(name);
}

// Quantising the tiles is nearly all of the time a set takes; each tile is independent of the
// others, so they are written on as many threads as the machine has cores, within reason.
// Returns the first failure in the order of `jobs`.
std::optional<QString> writeAll(const std::vector<std::pair<QImage, QString>>& jobs,
                                const FileOps::WriteTile& write) {
    const mode_t mask = currentUmask();
    std::vector<std::optional<QString>> errors(jobs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            errors[i] = write(jobs[i].first, jobs[i].second);
            if (!errors[i]) {
                makeReadableAsUsual(jobs[i].second, mask);
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the work is the same, only slower.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (auto& error : errors) {
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace

QString validNameFrom(const QString& baseName) {
    QString name;
    // By code point, so a character outside the BMP becomes one '-', not two.
    for (const char32_t c : baseName.toUcs4()) {
        const bool allowed = c < 0x80 && allowedInName(QChar(char16_t(c)));
        name += allowed ? QChar(char16_t(c)) : QLatin1Char('-');
        if (name.size() == kMaxNameLength) {
            break;
        }
    }
    return name.isEmpty() ? QStringLiteral("picture") : name;
}

QString freeSetName(const QString& name, const QStringList& libraryDirs) {
    auto taken = [&](const QString& candidate) {
        const QString prefix = candidate + QLatin1Char('_');
        for (const QString& dir : libraryDirs) {
            const PictureLibrary library(dir);
            const QStringList pages = library.ListPictureSets();
            if (std::any_of(pages.begin(), pages.end(), [&](const QString& page) {
                    return PictureLibrary::prefixFor(page) == prefix;
                })) {
                return true;
            }
            for (const QString& file : setFiles(candidate)) {
                const QString folder = file.endsWith(QStringLiteral(".html"))
                                           ? library.pagesFolder()
                                           : library.tilesFolder();
                if (entryMode(folder + file)) {
                    return true;
                }
            }
        }
        return false;
    };
    if (!taken(name)) {
        return name;
    }
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const QString candidate = name.left(kMaxNameLength - suffix.size()) + suffix;
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

std::optional<Crop> cropNamed(const QString& word) {
    static const std::pair<const char*, Crop> kNames[] = {
        {"centre", Crop::Centre}, {"top", Crop::Top},     {"bottom", Crop::Bottom},
        {"left", Crop::Left},     {"right", Crop::Right},
    };
    for (const auto& [text, crop] : kNames) {
        if (word == QLatin1String(text)) {
            return crop;
        }
    }
    return std::nullopt;
}

QImage squareOf(const QImage& picture, Crop crop) {
    const int side = std::min(picture.width(), picture.height());
    int x = (picture.width() - side) / 2;
    int y = (picture.height() - side) / 2;
    if (crop == Crop::Top) {
        y = 0;
    } else if (crop == Crop::Bottom) {
        y = picture.height() - side;
    } else if (crop == Crop::Left) {
        x = 0;
    } else if (crop == Crop::Right) {
        x = picture.width() - side;
    }
    return picture.copy(x, y, side, side);
}

std::optional<QString> validateName(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("the name of the picture set is empty");
    }
    if (name.size() > kMaxNameLength) {
        // One arg() for all, so a "%1" in the name stays as it was typed.
        return QStringLiteral("the name \"%1\" is %2 characters long, more than the %3 allowed")
            .arg(printable(name), QString::number(name.size()), QString::number(kMaxNameLength));
    }
    const auto bad = std::find_if_not(name.begin(), name.end(), allowedInName);
    if (bad != name.end()) {
        return QStringLiteral(
                   "the name \"%1\" contains %2; only the letters A-Z and a-z, the digits 0-9, "
                   "'-' and '_' are allowed")
            .arg(printable(name), describe(*bad));
    }
    return std::nullopt;
}

PictureRead readPicture(const QString& path) {
    const QString cannot = QStringLiteral("cannot read the picture %1: %2");
    const QFileInfo info(path);
    if (!info.exists()) {
        return {{}, cannot.arg(path, QStringLiteral("there is no such file"))};
    }
    // Opening a FIFO or a device could block for ever or read without end.
    if (!info.isFile()) {
        return {{}, cannot.arg(path, QStringLiteral("it is not a regular file"))};
    }
    // A file the player may not read would otherwise pass for a picture of no known format.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, cannot.arg(path, file.errorString().toLower())};
    }
    file.close();
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {{}, cannot.arg(path, QStringLiteral("it is not a picture in a format Qt reads"))};
    }
    // Judged by the header, before any pixel memory is claimed.
    const QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide ||
         qint64(declared.width()) * declared.height() > kMaxPicturePixels)) {
        return {{},
                cannot.arg(path, QStringLiteral("it declares %1 x %2 pixels, more than the %3 "
                                                "megapixels allowed")
                                     .arg(declared.width())
                                     .arg(declared.height())
                                     .arg(kMaxPicturePixels / 1'000'000))};
    }
    if (reader.format() == "jpeg") {
        if (auto missing = jpegDataMissing(path)) {
            return {{}, cannot.arg(path, *missing)};
        }
    }
    // Decoding a 12-megapixel photo whole costs far more than all the rest of making a set;
    // decoded at a reduced size with one factor for both sides, it keeps its proportions, so
    // the square cut from it shows the same part of the picture.
    if (declared.isValid()) {
        const int shorter = std::min(declared.width(), declared.height());
        if (shorter > 2 * kSetSide2x) {
            const double factor = double(kSetSide2x) / shorter;
            reader.setScaledSize(QSize(std::max(kSetSide2x, qRound(declared.width() * factor)),
                                       std::max(kSetSide2x, qRound(declared.height() * factor))));
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {{}, cannot.arg(path, reader.errorString().toLower())};
    }
    return {std::move(image), QString()};
}

std::optional<QString> checkPictureSize(QSize size) {
    if (size.width() < kTileSide || size.height() < kTileSide) {
        return QStringLiteral("the picture is %1 x %2 pixels; it must be at least %3 x %3")
            .arg(size.width())
            .arg(size.height())
            .arg(kTileSide);
    }
    return std::nullopt;
}

std::vector<QImage> cutTiles(const QImage& picture, int tileSide) {
    const int side = std::min(picture.width(), picture.height());
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    const int setSide = tileSide * kTilesPerSide;
    // Flattened before scaling, so the smoothing blends colours the player will see rather than
    // the hidden colours of transparent pixels.
    const QImage board =
        gif::flattenOnWhite(picture.copy(square))
            .scaled(setSide, setSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<QImage> tiles;
    tiles.reserve(kTileCount);
    for (int row = 0; row < kTilesPerSide; ++row) {
        for (int col = 0; col < kTilesPerSide; ++col) {
            tiles.push_back(board.copy(col * tileSide, row * tileSide, tileSide, tileSide));
        }
    }
    return tiles;
}

std::optional<QString> alikeTiles(const std::vector<QImage>& tiles) {
    // Within a few levels of its first pixel everywhere: smoothing and noise leave a plain sky
    // or wall a little uneven, yet the player sees one colour.
    auto flat = [](const QImage& tile) {
        const QImage rgb = tile.convertToFormat(QImage::Format_RGB32);
        const QRgb first = rgb.pixel(0, 0);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if (std::abs(qRed(line[x]) - qRed(first)) > 6 ||
                    std::abs(qGreen(line[x]) - qGreen(first)) > 6 ||
                    std::abs(qBlue(line[x]) - qBlue(first)) > 6) {
                    return false;
                }
            }
        }
        return true;
    };
    int identical = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (tiles[i] == tiles[j]) {
                ++identical;
                break;
            }
        }
    }
    const auto flatCount = std::count_if(tiles.begin(), tiles.end(), flat);
    if (identical == 0 && flatCount * 2 <= qsizetype(tiles.size())) {
        return std::nullopt;
    }
    QString why = identical > 0
                      ? QStringLiteral("%1 of its tiles repeat others exactly").arg(identical)
                      : QStringLiteral("%1 of its %2 tiles are a single flat colour")
                            .arg(flatCount)
                            .arg(tiles.size());
    return QStringLiteral("%1, so the puzzle will be hard to read").arg(why);
}

QString pageFileName(const QString& name) {
    return name + QStringLiteral(".html");
}

QString tileFileName(const QString& name, int k) {
    return name + QStringLiteral("_%1.gif").arg(k, 2, 10, QLatin1Char('0'));
}

QString tileFileName2x(const QString& name, int k) {
    return name + QStringLiteral("_%1@2x.gif").arg(k, 2, 10, QLatin1Char('0'));
}

QByteArray pageHtml(const QString& name) {
    // validateName keeps the name to characters that need no escaping in HTML or in a URL.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n"
                       "<html lang=\"en\">\n"
                       "<head>\n"
                       "<meta charset=\"utf-8\">\n"
                       "<title>%1</title>\n"
                       "<style>\n"
                       "table { border-collapse: collapse; border-spacing: 0; }\n"
                       "td { padding: 0; }\n"
                       "img { display: block; }\n"
                       "</style>\n"
                       "</head>\n"
                       "<body>\n"
                       "<table>\n")
                       .arg(name);
    for (int row = 0; row < kTilesPerSide; ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 0; col < kTilesPerSide; ++col) {
            const int k = row * kTilesPerSide + col + 1;
            html += QStringLiteral(
                        "<td><img src=\"images/%1\" srcset=\"images/%2 2x\" "
                        "width=\"%3\" height=\"%3\" alt=\"%4 %5\"></td>")
                        .arg(tileFileName(name, k), tileFileName2x(name, k),
                             QString::number(kTileSide), name, QString::number(k));
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

FileOps FileOps::standard() {
    return {[](const QImage& image, const QString& path) {
                return gif::writeGif(image, path, gif::Effort::Quick);
            },
            renameFile};
}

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

namespace {

// Where the tool works in a library: a folder of this name in the pages folder and one of the
// same name in the tiles folder, each on the file system of the files it holds, so that every
// move into place is a rename that either happens whole or not at all. Hidden, so the game never
// lists them.
const QString kWorkPrefix = QStringLiteral(".slydra-makeset-");

// In the pages folder's work folder: incoming/ holds the new page once every new file is
// complete, old/ the page it replaces; outgoing/ the page of a set being removed. In the tiles
// folder's: new/ while the tiles are written, then incoming/, and old/ for the tiles replaced.
const QString kNew = QStringLiteral("new/");
const QString kIncoming = QStringLiteral("incoming/");
const QString kOld = QStringLiteral("old/");
const QString kOutgoing = QStringLiteral("outgoing/");

bool present(const QString& path) {
    return entryMode(path).has_value();
}

// How long a run waits for another that holds the library: making a set takes well under a
// second, so a holder after this long is stuck rather than busy.
constexpr int kLockWaitMs = 10'000;

// Held from the first look at a set's files to the last move, so that two runs never interleave
// and each sees the library as the other left it. A lock on the pages folder itself leaves no
// lock file behind in the library.
class LibraryLock {
public:
    explicit LibraryLock(const QString& pagesFolder) {
        m_fd =
            ::open(QFile::encodeName(pagesFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot open the picture library %1: %2")
                          .arg(pagesFolder, qt_error_string(errno));
            return;
        }
        for (int waited = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; waited += 10) {
            if (errno != EWOULDBLOCK || waited >= kLockWaitMs) {
                m_error = QStringLiteral(
                              "the picture library %1 is busy: another program has "
                              "been writing to it for %2 seconds; try again later")
                              .arg(pagesFolder)
                              .arg(kLockWaitMs / 1000);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~LibraryLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // and with it the lock
        }
    }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// The two halves of one run's work, by their common name.
struct Work {
    QString pages;  // in the pages folder, ending in '/'
    QString tiles;  // in the tiles folder, ending in '/'
};

Work workNamed(const PictureLibrary& library, const QString& name) {
    return {library.pagesFolder() + name + QLatin1Char('/'),
            library.tilesFolder() + name + QLatin1Char('/')};
}

std::optional<Work> createWork(const PictureLibrary& library, QString* error) {
    QByteArray pattern = QFile::encodeName(library.pagesFolder() + kWorkPrefix + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        *error = QStringLiteral("cannot write to the picture library %1: %2")
                     .arg(library.pagesFolder(), qt_error_string(errno));
        return std::nullopt;
    }
    const Work work = workNamed(library, QFileInfo(QFile::decodeName(pattern)).fileName());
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
bool removeWork(const Work& work) {
    bool removed = !present(work.tiles) || QDir(work.tiles).removeRecursively();
    removed = (!present(work.pages) || QDir(work.pages).removeRecursively()) && removed;
    return removed;
}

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

// Brings one run's work to an end that the library can be left in: a set made or removed
// whole, or the library as it was before the run. Safe to repeat after an interruption at any
// point, including its own.
std::optional<QString> settle(const PictureLibrary& library, const Work& work,
                              const FileOps::Move& move) {
    std::optional<QString> error;
    auto moveBack = [&](const QString& from, const QString& to) {
        if (present(from)) {
            if (auto failure = move(from, to); failure && !error) {
                error = failure;
            }
        }
    };
    if (const auto removed = setNameIn(work.pages + kOutgoing)) {
        // A removal whose page had gone: its tiles follow.
        for (const QString& tile : tileFiles(*removed)) {
            if (present(library.tilesFolder() + tile) && !error) {
                QDir().mkpath(work.tiles + kOld);
                moveBack(library.tilesFolder() + tile, work.tiles + kOld + tile);
            }
        }
    } else if (const auto made = setNameIn(work.pages + kIncoming)) {
        // The new page never came in: the new tiles that did go back out, the old files in.
        for (const QString& tile : tileFiles(*made)) {
            if (!present(work.tiles + kIncoming + tile)) {
                moveBack(library.tilesFolder() + tile, work.tiles + kIncoming + tile);
            }
        }
        for (const QString& tile : entriesOf(work.tiles + kOld)) {
            moveBack(work.tiles + kOld + tile, library.tilesFolder() + tile);
        }
        for (const QString& page : entriesOf(work.pages + kOld)) {
            moveBack(work.pages + kOld + page, library.pagesFolder() + page);
        }
        if (!error) {
            // The library is as it was; without incoming/ the work reads as abandoned.
            QDir(work.pages + kIncoming).removeRecursively();
        }
    } else if (const QStringList aside = entriesOf(work.pages + kOld);
               std::any_of(aside.begin(), aside.end(),
                           [](const QString& f) { return f.endsWith(QStringLiteral(".gif")); })) {
        // Left by an earlier version of the tool, which kept the old set's tiles beside its page
        // and had no marker of its progress: the old set goes back whole, over any new tiles.
        for (const QString& file : aside) {
            if (file.endsWith(QStringLiteral(".gif"))) {
                moveBack(work.pages + kOld + file, library.tilesFolder() + file);
            }
        }
        for (const QString& file : aside) {
            if (!file.endsWith(QStringLiteral(".gif"))) {
                moveBack(work.pages + kOld + file, library.pagesFolder() + file);
            }
        }
    }
    // Otherwise the run had not touched the library, or its new page is in: either way the
    // work folders hold nothing the library needs.
    if (error) {
        return QStringLiteral(
                   "%1; the picture library could not be fully restored, the files "
                   "are kept in %2 and %3")
            .arg(*error, work.pages, work.tiles);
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
MakeSetResult checkLocked(const QString& name, const PictureLibrary& game, bool force) {
    const QString prefix = name + QLatin1Char('_');
    const QString page = pageFileName(name);
    // The game finds tiles by the prefix of a page, and prefixFor drops every ".html", so pages
    // such as "NAME.html.html" play the very tiles this set would write. Replacing them would
    // change what that other entry shows, and the game would list one set twice, so not even
    // --force overrides this: the player has to decide what the other page is for.
    for (const QString& entry : game.ListPictureSets()) {
        if (entry != page && PictureLibrary::prefixFor(entry) == prefix) {
            return refused(QStringLiteral("the page %1 in %2 already plays the tiles %3 to %4; "
                                          "rename or remove it first")
                               .arg(entry, game.pagesFolder(), tileFileName(name, 1),
                                    tileFileName(name, kTileCount)));
        }
    }

    // Tiles are always the prefix and exactly two digits, so only this prefix can produce these
    // tile names; any of them already present belongs to this set, with or without its page.
    bool found = false;
    for (const QString& file : setFiles(name)) {
        const QString path = (file == page ? game.pagesFolder() : game.tilesFolder()) + file;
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
                           .arg(printable(name), game.pagesFolder()));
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

// Writes the new set's files into `work` and marks them complete.
std::optional<QString> writeNewFiles(const QString& name, const QImage& picture, const Work& work,
                                     const FileOps& ops) {
    if (!QDir().mkpath(work.tiles + kNew) || !QDir().mkpath(work.pages + kNew)) {
        return QStringLiteral("cannot write to the picture library %1").arg(work.pages);
    }
    const std::vector<QImage> tiles = cutTiles(picture);
    const std::vector<QImage> tiles2x = cutTiles(picture, kTileSide2x);
    std::vector<std::pair<QImage, QString>> jobs;
    for (int k = 1; k <= kTileCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        jobs.emplace_back(tiles2x[i], work.tiles + kNew + tileFileName2x(name, k));
        jobs.emplace_back(tiles[i], work.tiles + kNew + tileFileName(name, k));
    }
    if (auto error = writeAll(jobs, ops.writeTile)) {
        return error;
    }
    const QString page = work.pages + kNew + pageFileName(name);
    if (auto error = writePage(pageHtml(name), page)) {
        return error;
    }
    makeReadableAsUsual(page, currentUmask());
    // The tiles half first: incoming/ in the pages half is what says that all is there.
    for (const QString& half : {work.tiles, work.pages}) {
        if (auto error = renameFile(half + kNew, half + kIncoming)) {
            return error;
        }
    }
    return std::nullopt;
}

// Moves the old set aside, page first, so the game stops listing it before a tile goes; then
// the new one in, tiles first, so its page comes last and the game lists it only when it is
// whole. The page's move is the one moment at which the new set replaces the old.
std::optional<QString> moveIntoPlace(const QString& name, const PictureLibrary& library,
                                     const Work& work, const FileOps& ops) {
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

}  // namespace

MakeSetResult checkTarget(const QString& name, const QString& libraryDir, bool force) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    if (MakeSetResult library = checkLibraryFolder(libraryDir); !library) {
        return library;
    }
    const PictureLibrary game(libraryDir);
    // What an interrupted run left is settled first, so that its half-moved files do not pass
    // for a set of this name. A library this user cannot write is only looked at.
    std::optional<LibraryLock> lock;
    if (QFileInfo(game.pagesFolder()).isDir() &&
        ::access(QFile::encodeName(game.pagesFolder()).constData(), W_OK) == 0) {
        lock.emplace(game.pagesFolder());
        if (!lock->error().isEmpty()) {
            return failed(lock->error());
        }
        if (auto error = settleAll(game, FileOps::standard().move)) {
            return failed(*error);
        }
    }
    return checkLocked(name, game, force);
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

    const PictureLibrary game(libraryDir);
    // Refusals come before anything is created in the library.
    if (!QFileInfo(game.pagesFolder()).isDir()) {
        if (MakeSetResult check = checkLocked(name, game, force); !check) {
            return check;
        }
        if (!QDir().mkpath(game.pagesFolder())) {
            return failed(QStringLiteral("cannot create the folder %1").arg(game.pagesFolder()));
        }
    }
    const LibraryLock lock(game.pagesFolder());
    if (!lock.error().isEmpty()) {
        return failed(lock.error());
    }
    // What an interrupted run left is settled first, so that its half-moved files do not pass
    // for a set of this name.
    if (auto error = settleAll(game, ops.move)) {
        return failed(*error);
    }
    if (MakeSetResult check = checkLocked(name, game, force); !check) {
        return check;
    }
    if (!QDir().mkpath(game.tilesFolder())) {
        return failed(QStringLiteral("cannot create the folder %1").arg(game.tilesFolder()));
    }

    QString error;
    const std::optional<Work> work = createWork(game, &error);
    if (!work) {
        return failed(error);
    }
    std::optional<QString> failure = writeNewFiles(name, picture, *work, ops);
    if (!failure) {
        failure = moveIntoPlace(name, game, *work, ops);
    }
    if (auto unsettled = settle(game, *work, ops.move)) {
        return failed(failure ? *failure + QStringLiteral("; ") + *unsettled : *unsettled);
    }
    if (failure) {
        return failed(*failure);
    }
    return {MakeSetResult::Outcome::Made, QString(),
            alikeTiles(cutTiles(picture)).value_or(QString())};
}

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
