// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "library_fixture.h"

#include "gif_bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace slydra::pictures::test {

// Stages picture libraries on disk, whole or broken in one chosen way, and turns a loaded list
// back into short text a test can compare. The constructor lays out the folders and does nothing
// when the temporary directory could not be made, so isValid() comes first. The set writers colour
// every tile with tileColour; tokenOf undoes that arithmetic on a loaded tile's pixel, and layout
// joins the tokens into runs. stageBadTile mostly starts from a valid GIF and damages one property
// of it. The staging functions return false when the situation could not be set up, so a test must
// check them before trusting its outcome.
LibraryFixture::LibraryFixture() {
    if (m_dir.isValid()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("images/images"));
    }
}

// The number is padded to two digits: tile 7 of prefix "x" is x07.gif, tile 25 is x25.gif.
QString LibraryFixture::tilePath(const QString& prefix, int k) const {
    return tilesFolder() + prefix + QString::number(k).rightJustified(2, QLatin1Char('0')) +
           QStringLiteral(".gif");
}

// Fails when the parent folder is missing, since QFile creates none. Comparing with the full size
// makes a short write count as a failure, as well as the -1 of an error.
bool LibraryFixture::writeFile(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool LibraryFixture::writePage(const QString& name) const {
    return writeFile(pagesFolder() + name, QByteArrayLiteral("<html></html>\n"));
}

// Stops at the first tile that cannot be written and leaves the earlier ones in place. `set` must
// be 1 to 9 for layout to read the tiles back.
bool LibraryFixture::writeSet(const QString& prefix, int set) const {
    for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
        if (!writeFile(tilePath(prefix, k), solidGif(4, 3, tileColour(set, k)))) {
            return false;
        }
    }
    return true;
}

QString LibraryFixture::sharperTilePath(const QString& prefix, int k) const {
    return tilesFolder() + prefix + QString::number(k).rightJustified(2, QLatin1Char('0')) +
           QStringLiteral("@2x.gif");
}

// The colour depends on `set` alone, not on the size, so a test can give these tiles another
// number than the plain ones: tile 7 then reads "b7" instead of "a7" when the sharper file of set
// 2 was the one loaded.
bool LibraryFixture::writeSharperSet(const QString& prefix, int set) const {
    for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
        if (!writeFile(sharperTilePath(prefix, k), solidGif(8, 6, tileColour(set, k)))) {
            return false;
        }
    }
    return true;
}

// Set 1 tile 7 is (20, 56, 0x55). The largest values, 9 * 20 = 180 and 25 * 8 = 200, still fit a
// colour byte. The fixed blue marks the colour as one of these; tokenOf repeats the factors and
// the blue, so change both together.
QRgb tileColour(int set, int k) {
    return qRgb(set * 20, k * 8, 0x55);
}

void fillStart(board::ImageList& list, int count) {
    for (int n = 1; n <= count; ++n) {
        list.ListImages.Add(n, std::make_shared<const StartPicture>(n));
    }
}

namespace {

struct Token {
    QChar kind;  // 's', a set letter, or '?'
    int number = 0;
};

// A null picture fails both casts and comes out as "?", like a picture of any other type.
Token tokenOf(board::PictureRef picture) {
    if (const auto* start = dynamic_cast<const StartPicture*>(picture)) {
        return {QLatin1Char('s'), start->number()};
    }
    if (const auto* tile = dynamic_cast<const TilePicture*>(picture)) {
        // One pixel is enough because writeSet's tiles are a single colour, and a GIF palette
        // keeps that colour exactly.
        const QRgb c = tile->image().pixel(0, 0);
        // The remainders must be zero, so a nearly right colour is rejected rather than rounded to
        // a neighbouring tile.
        if (qBlue(c) == 0x55 && qRed(c) % 20 == 0 && qGreen(c) % 8 == 0) {
            const int set = qRed(c) / 20;
            const int k = qGreen(c) / 8;
            // Multiples alone are not enough: red 0 would give set 0 and red 200 set 10, neither
            // of which has a letter here.
            if (set >= 1 && set <= 9 && k >= 1 && k <= PictureLibrary::kTileCount) {
                return {QChar(u'a' + set - 1), k};
            }
        }
    }
    return {QLatin1Char('?'), 0};
}

}  // namespace

// Takes the longest run from each position on, so a list has just one spelling. Pictures a1 a2 a3
// s4 a5 give "a1-3 s4 a5"; an empty list gives an empty string.
QString layout(const board::ImageList& list) {
    QStringList parts;
    int k = 1;
    const int count = list.ListImages.Count();
    while (k <= count) {
        const Token first = tokenOf(list.ListImages(k).Picture);
        int last = first.number;
        int next = k + 1;
        // Unknown pictures are never merged: three in a row give "? ? ?", which keeps their count
        // visible.
        while (first.kind != QLatin1Char('?') && next <= count) {
            const Token t = tokenOf(list.ListImages(next).Picture);
            // Only a step of exactly one continues a run, so a repeated tile shows up as "a3 a3".
            if (t.kind != first.kind || t.number != last + 1) {
                break;
            }
            last = t.number;
            ++next;
        }
        if (first.kind == QLatin1Char('?')) {
            parts << QStringLiteral("?");
        } else if (last == first.number) {
            parts << first.kind + QString::number(first.number);
        } else {
            parts << first.kind + QString::number(first.number) + QLatin1Char('-') +
                         QString::number(last);
        }
        // `next` is at least k + 1 here, so the loop always moves on.
        k = next;
    }
    return parts.join(QLatin1Char(' '));
}

static QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return png;
}

// Works on its own copy of the bytes and sets both fields, a width and a height, to the same
// value.
static QByteArray withWords(QByteArray gif, int offsetA, int offsetB, int value) {
    putWord(gif, offsetA, value);
    putWord(gif, offsetB, value);
    return gif;
}

// A tile of two frames, each the whole 40 x 90 screen in its own colour, and where in it the
// second frame's image descriptor begins.
static std::pair<QByteArray, qsizetype> twoFrames() {
    const QRect place(0, 0, 40, 90);
    const QVector<std::uint8_t> pixels(40 * 90, 0);
    const QVector<QRgb> palette{tileColour(1, 7)};
    const GifFrame first(place, pixels);
    // `transparent` stays -1, so no graphic control block precedes the descriptor and the returned
    // offset falls right on its 0x2C.
    GifFrame second(place, pixels);
    second.palette = {qRgb(0, 0, 255)};
    const QByteArray one = gifBytes(place.size(), palette, {first});
    const QByteArray two = gifBytes(place.size(), palette, {first, second});
    // Both files are identical up to the trailer of the shorter one, so the position of that last
    // byte is where the second frame starts in the longer one.
    return {two, one.size() - 1};
}

// Growing the file by resize sets its length without writing that much data.
static bool sparseFile(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

bool stagePlayerLibrary(PlayerLibrary kind, const QString& path) {
    switch (kind) {
        case PlayerLibrary::Usable:
            // mkpath also succeeds on a folder that exists, so what the test put there stays.
            return QDir().mkpath(path + QStringLiteral("/images/images"));
        case PlayerLibrary::Missing:
            // Removes nothing: it only confirms that the path is free.
            return !QFileInfo::exists(path);
        case PlayerLibrary::EmptyFolder:
            return QDir().mkpath(path);
        case PlayerLibrary::File: {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("not a folder\n") > 0;
        }
        case PlayerLibrary::Unreadable:
            // The folders must be made first, because without read and execute permission nothing
            // below `path` can be reached.
            return QDir().mkpath(path + QStringLiteral("/images/images")) &&
                   QFile::setPermissions(path, QFileDevice::WriteOwner);
        case PlayerLibrary::DanglingLink:
            return QFile::link(path + QStringLiteral("-gone"), path);
    }
    return false;
}

// Call it before the temporary directory is cleaned up. Anything that is not a folder is left
// alone, so it can be called after every kind.
void unstagePlayerLibrary(const QString& path) {
    if (QFileInfo(path).isDir()) {
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// There is no default case, so a compiler can warn when a new kind has no words here.
const char* describe(Bad kind) {
    switch (kind) {
        case Bad::Missing:
            return "missing";
        case Bad::Directory:
            return "a directory";
        case Bad::Fifo:
            return "a FIFO";
        case Bad::DanglingLink:
            return "a dangling link";
        case Bad::LinkToFifo:
            return "a link to a FIFO";
        case Bad::NoReadPermission:
            return "not readable";
        case Bad::Empty:
            return "empty";
        case Bad::CutShortInData:
            return "cut short in the data";
        case Bad::CutShortBeforeTrailer:
            return "cut short before the trailer";
        case Bad::HeaderOnly:
            return "header only";
        case Bad::CorruptData:
            return "corrupt data";
        case Bad::EndsEarlyInBlocks:
            return "picture data ending early";
        case Bad::UnknownBlock:
            return "an unknown block";
        case Bad::Text:
            return "text";
        case Bad::PngUnderGifName:
            return "a PNG";
        case Bad::ScreenTooLarge:
            return "screen too large";
        case Bad::ScreenBomb:
            return "a 4096 x 4096 screen";
        case Bad::FrameTooLarge:
            return "frame too large";
        case Bad::OneColumnTooWide:
            return "one column too wide";
        case Bad::HugeSparseFile:
            return "a 100 MiB file";
        case Bad::JustOverSizeCap:
            return "just over the size cap";
        case Bad::FrameOutsideScreen:
            return "a frame outside its screen";
        case Bad::SecondFrameCutShort:
            return "cut short in its second frame";
        case Bad::SecondFrameTooLarge:
            return "a second frame too large";
        case Bad::ManyFrames:
            return "257 frames";
    }
    return "?";
}

bool stageBadTile(Bad kind, const LibraryFixture& fixture, const QString& path) {
    // Directories, FIFOs and links cannot be created over an existing name. The result is ignored
    // because the tile may not be there.
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    // 3600 pixels at 9 bits each take about 4 KB, so the data spans 16 blocks and leaves room to
    // cut or corrupt it midway.
    const QByteArray good = solidGif(40, 90, tileColour(1, 7));
    switch (kind) {
        case Bad::Missing:
            return true;
        case Bad::Directory:
            return QDir().mkdir(path);
        case Bad::Fifo:
            // Opening a FIFO to read normally blocks until a writer comes, and none does here.
            return ::mkfifo(native.constData(), 0644) == 0;
        case Bad::DanglingLink:
            return QFile::link(fixture.folder() + QStringLiteral("/nowhere.gif"), path);
        case Bad::LinkToFifo: {
            // The pipe's name is fixed, so this kind can be staged once per fixture; a second
            // mkfifo would fail.
            const QString fifo = fixture.folder() + QStringLiteral("/pipe");
            return ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 &&
                   QFile::link(fifo, path);
        }
        case Bad::NoReadPermission:
            return fixture.writeFile(path, good) &&
                   QFile::setPermissions(path, QFileDevice::WriteOwner);
        case Bad::Empty:
            return fixture.writeFile(path, QByteArray());
        case Bad::CutShortInData:
            // Half of the 4882 bytes is 2441, well inside the pixel data, which starts at 792.
            return fixture.writeFile(path, good.left(good.size() / 2));
        case Bad::CutShortBeforeTrailer:
            return fixture.writeFile(path, good.left(good.size() - 1));
        case Bad::HeaderOnly:
            // 13 bytes are the signature (6) and the screen descriptor (7); the palette it
            // announces is absent.
            return fixture.writeFile(path, good.left(13));
        case Bad::CorruptData: {
            // The block lengths stay right; the codes inside point past the decoder's table.
            QByteArray corrupt = good;
            // Bytes 795 to 991 all lie in the first block, whose 255 bytes run from 793 to 1047.
            // The opening clear code before them survives.
            for (int i = kFirstBlockOffset + 3; i < kFirstBlockOffset + 200; ++i) {
                corrupt[i] = static_cast<char>(0xFF);
            }
            return fixture.writeFile(path, corrupt);
        }
        case Bad::EndsEarlyInBlocks: {
            // Closed after its first data block: every block whole, the trailer in place, but
            // most of the picture's pixels never coded.
            const int firstBlock = static_cast<unsigned char>(good[kFirstBlockOffset]);
            const qsizetype cut = kFirstBlockOffset + 1 + firstBlock;
            // `cut` is 1048, the next block's length byte; were it 0, the picture would already be
            // complete and nothing would be broken. The explicit length 2 keeps the leading zero,
            // which ends the data, before the ";" that is the trailer byte 0x3B.
            return good[cut] != 0 && fixture.writeFile(path, good.left(cut) + QByteArray("\0;", 2));
        }
        case Bad::UnknownBlock: {
            QByteArray odd = good;
            // A GIF block opens with 0x21, 0x2C or 0x3B; 0x99 is none of them.
            odd[kFrameSeparatorOffset] = static_cast<char>(0x99);
            return fixture.writeFile(path, odd);
        }
        case Bad::Text:
            return fixture.writeFile(path, QByteArrayLiteral("GIF? no, just some text\n"));
        case Bad::PngUnderGifName:
            return fixture.writeFile(path, pngBytes());
        case Bad::ScreenTooLarge:
            return fixture.writeFile(path,
                                     withWords(solidGif(1, 1, tileColour(1, 7)), kScreenWidthOffset,
                                               kScreenHeightOffset, 60000));
        case Bad::ScreenBomb:
            // Small on disk, 64 MiB once decoded: Qt's decoder paints the frame on the screen.
            return fixture.writeFile(path,
                                     withWords(solidGif(1, 1, tileColour(1, 7)), kScreenWidthOffset,
                                               kScreenHeightOffset, 4096));
        case Bad::FrameTooLarge:
            // The screen says 1 x 1; only the frame claims more, which Qt would clip silently.
            return fixture.writeFile(path, withWords(solidGif(1, 1, tileColour(1, 7)),
                                                     kFrameWidthOffset, kFrameHeightOffset, 60000));
        case Bad::OneColumnTooWide:
            // The file is valid and agrees with itself; only its width is one past the limit.
            return fixture.writeFile(
                path, solidGif(PictureLibrary::kMaxTileSide + 1, 1, tileColour(1, 7)));
        case Bad::HugeSparseFile:
            return sparseFile(path, 100LL * 1024 * 1024);
        case Bad::JustOverSizeCap:
            return fixture.writeFile(path, good) &&
                   sparseFile(path, PictureLibrary::kMaxTileBytes + 1);
        case Bad::FrameOutsideScreen: {
            // 10 pixels of the frame lie right of the screen's edge.
            const QVector<std::uint8_t> pixels(40 * 90, 0);
            return fixture.writeFile(
                path, gifBytes({40, 90}, {tileColour(1, 7)}, {GifFrame({10, 0, 40, 90}, pixels)}));
        }
        case Bad::SecondFrameCutShort: {
            // The first frame, the one shown, is whole.
            const auto [two, second] = twoFrames();
            // The cut falls behind the second frame's descriptor and own palette, inside its pixel
            // data.
            return fixture.writeFile(path, two.left(second + (two.size() - second) / 2));
        }
        case Bad::ManyFrames: {
            // A whole first frame, then 256 more of one pixel each: one too many.
            const QRect place(0, 0, 40, 90);
            QVector<GifFrame> frames{GifFrame(place, QVector<std::uint8_t>(40 * 90, 0))};
            for (int i = 0; i < 256; ++i) {
                // i % 40 keeps each small frame on the screen, so the number of frames is the only
                // thing wrong.
                frames << GifFrame(QRect(i % 40, 0, 1, 1), {0});
            }
            return fixture.writeFile(path, gifBytes(place.size(), {tileColour(1, 7)}, frames));
        }
        case Bad::SecondFrameTooLarge: {
            auto [two, second] = twoFrames();
            // In an image descriptor the separator and the two position words take 5 bytes, so the
            // width is at 5 and the height at 7.
            putWord(two, int(second) + 5, 60000);
            putWord(two, int(second) + 7, 60000);
            return fixture.writeFile(path, two);
        }
    }
    return false;
}

}  // namespace slydra::pictures::test
