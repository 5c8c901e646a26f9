// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_library.h"

#include "pictures/gif_decoder.h"
#include "platform/file_descriptor.h"
#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace slydra::pictures {

namespace {

TileRead failed(QString reason) {
    return {nullptr, std::move(reason)};
}

QString cannotRead(int error) {
    if (error == EACCES || error == EPERM) {
        return QStringLiteral("cannot be read: permission denied");
    }
    return QStringLiteral("cannot be read: ") + qt_error_string(error).toLower();
}

QString outOfMemory() {
    return QStringLiteral("cannot be loaded: out of memory");
}

QString tooLarge() {
    return QStringLiteral("is larger than %1 MiB")
        .arg(PictureLibrary::kMaxTileBytes / (1024 * 1024));
}

// Checks a stat result: only a regular file of a sane, non-zero size may be read.
std::optional<QString> refuseByStat(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("is not a regular file");
    }
    if (info.st_size == 0) {
        return QStringLiteral("is empty");
    }
    if (info.st_size > PictureLibrary::kMaxTileBytes) {
        return tooLarge();
    }
    return std::nullopt;
}

// Reads at most kMaxTileBytes + 1 bytes, so a file that grew after the check is still caught.
std::optional<QString> readAll(int fd, QByteArray& data) {
    std::array<char, 64 * 1024> chunk{};
    while (data.size() <= PictureLibrary::kMaxTileBytes) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return cannotRead(errno);
        }
        if (got == 0) {
            break;
        }
        data.append(chunk.data(), static_cast<qsizetype>(got));
    }
    if (data.size() > PictureLibrary::kMaxTileBytes) {
        return tooLarge();
    }
    if (data.isEmpty()) {
        return QStringLiteral("is empty");
    }
    return std::nullopt;
}

QString oversizedReason(QSize size) {
    return QStringLiteral("declares a picture of %1 x %2 pixels, larger than the %3 x %3 allowed")
        .arg(size.width())
        .arg(size.height())
        .arg(PictureLibrary::kMaxTileSide);
}

// The picture scaled down to `size` (no larger in either direction), each new pixel the average
// of the pixels it covers. Done here rather than by QImage::scaled, which splits a large picture
// over threads and waits for them for ever where no thread can be started, as when memory runs
// out. A null image when there is no memory for the result.
QImage averagedDown(const QImage& source, QSize size) {
    const QImage from = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage to(size, QImage::Format_ARGB32_Premultiplied);
    if (from.isNull() || to.isNull()) {
        return QImage();
    }
    const int sw = from.width();
    const int sh = from.height();
    const auto bound = [](int i, int source, int target) {
        return int(qint64(i) * source / target);
    };
    for (int y = 0; y < size.height(); ++y) {
        const int y0 = bound(y, sh, size.height());
        const int y1 = std::max(y0 + 1, bound(y + 1, sh, size.height()));
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int x0 = bound(x, sw, size.width());
            const int x1 = std::max(x0 + 1, bound(x + 1, sw, size.width()));
            quint64 a = 0, r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
                for (int sx = x0; sx < x1; ++sx) {
                    a += qAlpha(in[sx]);
                    r += qRed(in[sx]);
                    g += qGreen(in[sx]);
                    b += qBlue(in[sx]);
                }
            }
            const quint64 n = quint64(y1 - y0) * quint64(x1 - x0);
            out[x] = qRgba(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n),
                           int((a + n / 2) / n));
        }
    }
    return to;
}

QString refusalOf(const DecodedGif& gif) {
    const QString unreadable = QStringLiteral("is not a readable GIF picture");
    switch (gif.fault) {
        case DecodedGif::Fault::None:
            break;
        case DecodedGif::Fault::CutShort:
            return unreadable + QStringLiteral(" (it is cut short)");
        case DecodedGif::Fault::Damaged:
            return unreadable + QStringLiteral(" (its picture data is damaged or ends early)");
        case DecodedGif::Fault::OutsideScreen:
            return unreadable + QStringLiteral(" (its picture lies outside its screen)");
        case DecodedGif::Fault::TooManyFrames:
            return unreadable +
                   QStringLiteral(" (it holds more than %1 frames)").arg(kMaxGifFrames);
        case DecodedGif::Fault::Oversized:
            return oversizedReason(gif.declared);
        case DecodedGif::Fault::OutOfMemory:
            return outOfMemory();
        case DecodedGif::Fault::NotGif:
        case DecodedGif::Fault::Malformed:
            return unreadable;
    }
    return QString();
}

TileRead decodeGifTile(const QByteArray& data) {
    DecodedGif gif = decodeGif(data, PictureLibrary::kMaxTileSide);
    if (gif.fault != DecodedGif::Fault::None) {
        return failed(refusalOf(gif));
    }
    QImage image = std::move(gif.image);
    const QSize size = image.size();
    const QSize kept =
        size.boundedTo({PictureLibrary::kKeptTileSide, PictureLibrary::kKeptTileSide});
    if (kept != size) {
        image = averagedDown(image, kept);
        if (image.isNull()) {
            return failed(outOfMemory());
        }
    }
    return {std::make_shared<const TilePicture>(std::move(image), size), QString()};
}

// Reads a whole regular file into `data` without ever blocking: anything but a regular file is
// refused before it is opened, an oversized one before it is read.
std::optional<QString> readRegularFile(const QString& path, QByteArray& data) {
    const QByteArray native = QFile::encodeName(path);
    // stat() follows a symlink, so a link to a regular file is read and a dangling one is
    // missing. Nothing is opened before this check: opening a FIFO could block for ever.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return QStringLiteral("is missing");
        }
        return cannotRead(error);
    }
    if (auto refusal = refuseByStat(info)) {
        return refusal;
    }

    // The name may have been swapped for something else since the check: O_NONBLOCK keeps even
    // a FIFO from blocking the open, and the descriptor is checked again before any read.
    const OpenedFile file = openWithoutBlocking(native);
    if (!file) {
        if (file.error == ENOENT) {
            return QStringLiteral("is missing");
        }
        return cannotRead(file.error);
    }
    if (auto refusal = refuseByStat(file.info)) {
        return refusal;
    }
    data.reserve(static_cast<qsizetype>(file.info.st_size));
    return readAll(file.fd.get(), data);
}

// The page files of one library's pages folder, in the order the folder gives them.
QStringList listPages(const QString& pagesFolder) {
    // Ask for everything and apply each rule here, so none of them hides in QDir's filter flags.
    const QDir dir(pagesFolder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.'))) {
            continue;  // hidden, and also "." and ".."
        }
        // isFile() follows a symlink and is true only for a regular file at its end, so
        // directories, FIFOs, devices and dangling links all drop out.
        if (!entry.isFile()) {
            continue;
        }
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) {
            continue;
        }
        if (!QStringView(name).mid(dot + 1).startsWith(QLatin1String("htm"), Qt::CaseInsensitive)) {
            continue;
        }
        names.append(name);
    }
    return names;
}

QString tileName(const QString& tilesFolder, const QString& prefix, int k) {
    if (k < 1 || k > PictureLibrary::kTileCount) {
        throw std::out_of_range("a picture set has no tile " + std::to_string(k));
    }
    return tilesFolder + prefix + QString::number(k).rightJustified(2, QLatin1Char('0')) +
           QStringLiteral(".gif");
}

// The page a prefix is made from: "bird_" from "bird.html".
QString pageOf(const QString& prefix) {
    return prefix.chopped(1) + QStringLiteral(".html");
}

// The high-resolution picture of a tile: "bird_07.gif" gives "bird_07@2x.gif".
QString sharperName(const QString& tilePath) {
    QString name = tilePath;
    return name.insert(name.size() - int(sizeof(".gif") - 1), QStringLiteral("@2x"));
}

}  // namespace

PictureLibrary::PictureLibrary(QString programFolder, QString playerFolder, qreal devicePixelRatio)
    : m_folder(std::move(programFolder)),
      m_playerFolder(std::move(playerFolder)),
      m_devicePixelRatio(devicePixelRatio) {}

QString PictureLibrary::programFolder() {
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
}

QString PictureLibrary::playerFolder() {
    const QString dataHome = userDataHome();
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/slydra");
}

QString PictureLibrary::pagesFolder() const {
    return m_folder + QStringLiteral("/images/");
}

QString PictureLibrary::tilesFolder() const {
    return m_folder + QStringLiteral("/images/images/");
}

QStringList PictureLibrary::ListPictureSets() const {
    QStringList names = listPages(pagesFolder());
    if (!m_playerFolder.isEmpty()) {
        names += listPages(m_playerFolder + QStringLiteral("/images/"));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QString PictureLibrary::playerTilesFolder() const {
    return m_playerFolder + QStringLiteral("/images/images/");
}

bool PictureLibrary::hasPlayersCopy(const QString& prefix, const QString& entry) const {
    if (m_playerFolder.isEmpty()) {
        return false;
    }
    // The page matched as it stands: another page whose prefix only comes out the same is
    // another set.
    const QString page = entry.isEmpty() ? pageOf(prefix) : entry;
    return listPages(m_playerFolder + QStringLiteral("/images/")).contains(page);
}

QString PictureLibrary::tilesFolderFor(const QString& prefix, const QString& entry) const {
    return hasPlayersCopy(prefix, entry) ? playerTilesFolder() : tilesFolder();
}

QString PictureLibrary::prefixFor(const QString& entry) {
    QString prefix = entry;
    prefix.remove(QStringLiteral(".html"), Qt::CaseSensitive);
    return prefix + QLatin1Char('_');
}

QString PictureLibrary::tileFileName(const QString& prefix, int k) const {
    return tileName(tilesFolderFor(prefix), prefix, k);
}

QStringList PictureLibrary::tileFileNames(const QString& prefix) const {
    const QString folder = tilesFolderFor(prefix);
    QStringList names;
    for (int k = 1; k <= kTileCount; ++k) {
        names.append(tileName(folder, prefix, k));
    }
    return names;
}

TileRead PictureLibrary::decodeTile(const QByteArray& data) {
    return decodeGifTile(data);
}

TileRead PictureLibrary::readTileFile(const QString& path) {
    try {
        QByteArray data;
        if (auto refusal = readRegularFile(path, data)) {
            return failed(*refusal);
        }
        return decodeGifTile(data);
    } catch (const std::bad_alloc&) {
        return failed(outOfMemory());
    }
}

TileRead PictureLibrary::readTileAtRatio(const QString& path) const {
    TileRead tile = readTileFile(path);
    if (!tile || m_devicePixelRatio <= 1.0) {
        return tile;
    }
    const TileRead sharper = readTileFile(sharperName(path));
    if (!sharper) {
        return tile;
    }
    // It stands for the tile, at the tile's own size.
    QImage image = sharper.picture->image();
    image.setDevicePixelRatio(2);
    const QSize size(tile.picture->width(), tile.picture->height());
    return {std::make_shared<const TilePicture>(std::move(image), size), QString()};
}

void PictureLibrary::LoadTileSet(board::ImageList& list, const QString& prefix,
                                 bool skipUnreadable) const {
    if (!skipUnreadable) {
        (void)loadWholeSet(list, prefix);
        return;
    }
    insertReadable(list, playableTiles(prefix, readTiles(prefix)));
}

std::vector<TileRead> PictureLibrary::readTilesFrom(const QString& folder, const QString& prefix,
                                                    int first, int last) const {
    std::vector<TileRead> tiles;
    for (int k = first; k <= last; ++k) {
        tiles.push_back(readTileAtRatio(tileName(folder, prefix, k)));
    }
    return tiles;
}

std::vector<TileRead> PictureLibrary::readTiles(const QString& prefix, int first, int last) const {
    return readTilesFrom(tilesFolderFor(prefix), prefix, first, last);
}

std::vector<TileRead> PictureLibrary::playableTiles(const QString& prefix,
                                                    std::vector<TileRead> tiles) const {
    const bool whole =
        tiles.size() == std::size_t(kTileCount) &&
        std::all_of(tiles.begin(), tiles.end(), [](const TileRead& tile) { return bool(tile); });
    if (whole || !hasPlayersCopy(prefix)) {
        return tiles;
    }
    return readTilesFrom(tilesFolder(), prefix, 1, kTileCount);
}

void PictureLibrary::insertReadable(board::ImageList& list, std::vector<TileRead> tiles) {
    const int count = std::min(kTileCount, static_cast<int>(tiles.size()));
    for (int k = 1; k <= count; ++k) {
        TileRead& tile = tiles[static_cast<std::size_t>(k - 1)];
        // A position past the end can only come from earlier skips into a list too short to
        // fill the gap; that tile is passed over like an unreadable one rather than stopping
        // the start-up.
        if (tile && k <= list.ListImages.Count() + 1) {
            list.ListImages.Add(k, std::move(tile.picture));
        }
    }
}

std::optional<SetLoadFailure> PictureLibrary::loadWholeSetFrom(board::ImageList& list,
                                                               const QString& folder,
                                                               const QString& prefix) const {
    std::vector<std::shared_ptr<const TilePicture>> tiles;
    tiles.reserve(kTileCount);
    for (int k = 1; k <= kTileCount; ++k) {
        const QString path = tileName(folder, prefix, k);
        TileRead tile = readTileAtRatio(path);
        if (!tile) {
            return SetLoadFailure{k, QFileInfo(path).fileName(), tile.reason};
        }
        tiles.push_back(std::move(tile.picture));
    }
    for (int k = 1; k <= kTileCount; ++k) {
        list.ListImages.Add(k, std::move(tiles[static_cast<std::size_t>(k - 1)]));
    }
    return std::nullopt;
}

std::optional<SetLoadFailure> PictureLibrary::loadWholeSet(
    board::ImageList& list, const QString& prefix, const QString& entry,
    std::optional<SetLoadFailure>* passedOver) const {
    if (!hasPlayersCopy(prefix, entry)) {
        return loadWholeSetFrom(list, tilesFolder(), prefix);
    }
    std::optional<SetLoadFailure> copy = loadWholeSetFrom(list, playerTilesFolder(), prefix);
    const QString page = entry.isEmpty() ? pageOf(prefix) : entry;
    if (!copy || !listPages(pagesFolder()).contains(page) ||
        loadWholeSetFrom(list, tilesFolder(), prefix)) {
        return copy;
    }
    if (passedOver) {
        *passedOver = std::move(copy);
    }
    return std::nullopt;
}

QString PictureLibrary::passedOverMessage(const QString& entry,
                                          const SetLoadFailure& failure) const {
    return QStringLiteral(
               "Your own copy of the picture set \"%1\" cannot be loaded: tile %2 %3.\n"
               "The set that came with the game is played instead. Make your copy again, or "
               "remove it from %4.")
        .arg(shownName(entry), shownName(failure.fileName), failure.reason,
             shownName(QDir::cleanPath(m_playerFolder + QStringLiteral("/images"))));
}

QString PictureLibrary::failureMessage(const QString& entry, const SetLoadFailure& failure) {
    // One arg() for all three, so that a "%1" in a name is printed as it stands.
    return QStringLiteral(
               "The picture set \"%1\" cannot be loaded: tile %2 %3.\n"
               "The current picture stays in play.")
        .arg(shownName(entry), shownName(failure.fileName), failure.reason);
}

QString PictureLibrary::shownName(const QString& name) {
    QList<char32_t> shown;
    for (const char32_t c : name.toUcs4()) {
        const auto escape = [&](const QString& text) {
            for (const QChar e : text) {
                shown.append(e.unicode());
            }
        };
        if (c == U'\n') {
            escape(QStringLiteral("\\n"));
        } else if (c == U'\t') {
            escape(QStringLiteral("\\t"));
        } else if (QChar::isPrint(c) && QChar::category(c) != QChar::Separator_Line &&
                   QChar::category(c) != QChar::Separator_Paragraph) {
            shown.append(c);
        } else {
            escape(QStringLiteral("\\u") +
                   QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper());
        }
    }
    // Shortened by whole characters, so no pair of surrogates is split.
    if (shown.size() > kShownNameLength) {
        const qsizetype tail = kShownNameLength / 4;
        shown = shown.first(kShownNameLength - tail - 1) + QList<char32_t>{U'\u2026'} +
                shown.last(tail);
    }
    return QString::fromUcs4(shown.constData(), shown.size());
}

}  // namespace slydra::pictures
