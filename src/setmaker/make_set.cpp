// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"

#include "pictures/picture_library.h"
#include "setmaker/gif_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRect>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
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
    if (c.isPrint() && !c.isSpace()) {
        return QStringLiteral("'%1'").arg(c);
    }
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// The name as it can be shown on one line: a line break or a control character in it is
// written as its code, so the message stays one line and shows what was typed.
QString printable(const QString& name) {
    QString shown;
    for (const QChar c : name) {
        if (c.isPrint()) {
            shown += c;
        } else {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return shown;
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

// The files of one set, page first: the order in which an old set leaves the library, so the
// game stops listing it before any of its tiles go.
QStringList setFiles(const QString& name) {
    QStringList files{pageFileName(name)};
    for (int k = 1; k <= kTileCount; ++k) {
        files.append(tileFileName(name, k));
    }
    return files;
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
        return QStringLiteral("the name \"%1\" is %2 characters long, more than the %3 allowed")
            .arg(printable(name))
            .arg(name.size())
            .arg(kMaxNameLength);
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

std::vector<QImage> cutTiles(const QImage& picture) {
    const int side = std::min(picture.width(), picture.height());
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    // Flattened before scaling, so the smoothing blends colours the player will see rather than
    // the hidden colours of transparent pixels.
    const QImage board =
        gif::flattenOnWhite(picture.copy(square))
            .scaled(kSetSide, kSetSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<QImage> tiles;
    tiles.reserve(kTileCount);
    for (int row = 0; row < kTilesPerSide; ++row) {
        for (int col = 0; col < kTilesPerSide; ++col) {
            tiles.push_back(board.copy(col * kTileSide, row * kTileSide, kTileSide, kTileSide));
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
                        "<td><img src=\"images/%1\" width=\"%2\" height=\"%2\" alt=\"%3 %4\"></td>")
                        .arg(tileFileName(name, k))
                        .arg(kTileSide)
                        .arg(name)
                        .arg(k);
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

MakeSetResult checkTarget(const QString& name, const QString& libraryDir, bool force) {
    if (auto error = validateName(name)) {
        return refused(*error);
    }
    const QFileInfo library(libraryDir);
    if (!library.exists()) {
        return failed(
            QStringLiteral("the picture library folder %1 does not exist").arg(libraryDir));
    }
    if (!library.isDir()) {
        return failed(QStringLiteral("the picture library %1 is not a folder").arg(libraryDir));
    }

    const PictureLibrary game(libraryDir);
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
    bool present = false;
    const QStringList files = setFiles(name);
    for (const QString& file : files) {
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
        present = true;
    }
    if (present && !force) {
        return refused(QStringLiteral("the picture set \"%1\" already exists in %2; use --force "
                                      "to replace it")
                           .arg(name, game.pagesFolder()));
    }
    return {};
}

MakeSetResult makeSet(const QImage& picture, const QString& name, const QString& libraryDir,
                      bool force, const FileOps& ops) {
    if (MakeSetResult check = checkTarget(name, libraryDir, force); !check) {
        return check;
    }
    if (picture.isNull()) {
        return failed(QStringLiteral("the picture is empty"));
    }
    if (auto error = checkPictureSize(picture.size())) {
        return failed(*error);
    }
    const std::vector<QImage> tiles = cutTiles(picture);
    const std::optional<QString> alike = alikeTiles(tiles);

    const PictureLibrary game(libraryDir);
    const QString pagesFolder = game.pagesFolder();
    const QString tilesFolder = game.tilesFolder();
    if (!QDir().mkpath(tilesFolder)) {
        return failed(QStringLiteral("cannot create the folder %1").arg(tilesFolder));
    }

    // Hidden, so the game never lists it, and beside the pages, so every move into place is a
    // rename within one file system that either happens whole or not at all.
    QTemporaryDir work(pagesFolder + QStringLiteral(".slydra-makeset-XXXXXX"));
    if (!work.isValid()) {
        return failed(QStringLiteral("cannot write to the picture library %1: %2")
                          .arg(pagesFolder, work.errorString().toLower()));
    }
    const QString fresh = work.filePath(QStringLiteral("new")) + QLatin1Char('/');
    const QString aside = work.filePath(QStringLiteral("old")) + QLatin1Char('/');
    if (!QDir().mkdir(fresh) || !QDir().mkdir(aside)) {
        return failed(QStringLiteral("cannot write to the picture library %1").arg(pagesFolder));
    }

    std::vector<std::pair<QImage, QString>> jobs;
    for (int k = 1; k <= kTileCount; ++k) {
        jobs.emplace_back(tiles[static_cast<std::size_t>(k - 1)], fresh + tileFileName(name, k));
    }
    if (auto error = writeAll(jobs, ops.writeTile)) {
        return failed(*error);
    }
    const QString page = pageFileName(name);
    if (auto error = writePage(pageHtml(name), fresh + page)) {
        return failed(*error);
    }
    makeReadableAsUsual(fresh + page, currentUmask());

    struct Done {
        QString from;
        QString to;
    };
    std::vector<Done> done;
    auto move = [&](const QString& from, const QString& to) {
        auto error = ops.move(from, to);
        if (!error) {
            done.push_back({from, to});
        }
        return error;
    };
    auto inLibrary = [&](const QString& file) {
        return (file == page ? pagesFolder : tilesFolder) + file;
    };

    // The old set goes first, page before tiles; the new one comes in tiles before page. At no
    // moment does the library hold a page whose tiles are not all there, nor a mix of two sets.
    const QStringList files = setFiles(name);
    std::optional<QString> error;
    for (const QString& file : files) {
        if (entryMode(inLibrary(file))) {
            if ((error = move(inLibrary(file), aside + file))) {
                break;
            }
        }
    }
    if (!error) {
        QStringList incoming = files.mid(1);
        incoming.append(page);
        for (const QString& file : incoming) {
            if ((error = move(fresh + file, inLibrary(file)))) {
                break;
            }
        }
    }
    if (!error) {
        return {MakeSetResult::Outcome::Made, QString(), alike.value_or(QString())};
    }

    // Undone in reverse: the new files leave, then the old tiles return, then their page.
    bool restored = true;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (ops.move(it->to, it->from)) {
            restored = false;
        }
    }
    if (!restored) {
        // The only copy of some old file may be in the work folder: it must survive.
        work.setAutoRemove(false);
        return failed(*error + QStringLiteral("; the library could not be fully restored, the "
                                              "files are kept in %1")
                                   .arg(work.path()));
    }
    return failed(*error);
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
    const QString name = freeSetName(validNameFrom(QFileInfo(picturePath).completeBaseName()),
                                     QStringList{libraryDir} + listedBeside);
    const MakeSetResult made = makeSet(squareOf(picture.image, crop), name, libraryDir, false);
    if (!made) {
        return {QString(), cannot.arg(picturePath, made.message), QString()};
    }
    return {name, QString(), made.warning};
}

}  // namespace slydra::makeset
