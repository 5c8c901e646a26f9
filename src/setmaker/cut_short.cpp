// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/cut_short.h"

#include "setmaker/make_set.h"

#include <QIODevice>

#include <gif_lib.h>

#include <cstdlib>
#include <vector>

namespace slydra::makeset {

namespace {

int readFromDevice(GifFileType* file, GifByteType* into, int wanted) {
    const qint64 got = static_cast<QIODevice*>(file->UserData)
                           ->read(reinterpret_cast<char*>(into), std::max(wanted, 0));
    return static_cast<int>(std::max<qint64>(got, 0));
}

// Skips an extension, or the data of a frame, block by block.
bool skipBlocks(GifFileType* file, GifByteType* block, int (*next)(GifFileType*, GifByteType**)) {
    while (block != nullptr) {
        if (next(file, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

std::optional<QString> firstFrameNotWhole(GifFileType* file) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &record) == GIF_ERROR) {
            return cutShortReason();
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) == GIF_ERROR ||
                !skipBlocks(file, block, DGifGetExtensionNext)) {
                return cutShortReason();
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            break;
        } else {
            // The end, or a record no GIF has, before any picture.
            return cutShortReason();
        }
    }
    if (DGifGetImageDesc(file) == GIF_ERROR) {
        return cutShortReason();
    }
    const int width = file->Image.Width;
    const int height = file->Image.Height;
    if (qint64(width) * height > kMaxPicturePixels) {
        return QStringLiteral(
                   "its first picture declares %1 x %2 pixels, more than the %3 "
                   "megapixels allowed")
            .arg(width)
            .arg(height)
            .arg(kMaxPicturePixels / 1'000'000);
    }
    if (width <= 0 || height <= 0) {
        return std::nullopt;  // nothing to draw, nothing missing
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        if (DGifGetLine(file, row.data(), width) == GIF_ERROR) {
            return cutShortReason();
        }
    }
    return std::nullopt;
}

// Reads a file a byte at a time through a buffer of its own.
class Bytes {
public:
    explicit Bytes(QIODevice& device) : m_device(device) {}

    // The next byte, or -1 at the end of the data.
    int next() {
        if (m_at == m_buffer.size()) {
            m_buffer = m_device.read(64 * 1024);
            m_at = 0;
            if (m_buffer.isEmpty()) {
                return -1;
            }
        }
        return static_cast<unsigned char>(m_buffer[m_at++]);
    }

    bool skip(int count) {
        for (int i = 0; i < count; ++i) {
            if (next() < 0) {
                return false;
            }
        }
        return true;
    }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

// Whether the run-length coded rows reach the end marker, or at least the last row.
bool runsComplete(Bytes& data, bool fourBits, qint64 height) {
    qint64 row = 0;
    for (;;) {
        const int count = data.next();
        const int code = data.next();
        if (code < 0) {
            return row >= height - 1;
        }
        if (count > 0) {
            continue;  // a run of one colour
        }
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            data.next();
            const int down = data.next();
            if (down < 0) {
                return row >= height - 1;
            }
            row += down;
        } else {
            // Pixels as they are, in bytes padded to an even count.
            int bytes = fourBits ? (code + 1) / 2 : code;
            bytes += bytes & 1;
            if (!data.skip(bytes)) {
                return row >= height - 1;
            }
        }
    }
}

quint32 little(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

QString cutShortReason() {
    return QStringLiteral(
        "its data ends before the picture it declares does: the file is cut short or damaged");
}

std::optional<QString> gifNotWhole(QIODevice& device) {
    int error = 0;
    GifFileType* file = DGifOpen(&device, readFromDevice, &error);
    if (file == nullptr) {
        return error == D_GIF_ERR_NOT_ENOUGH_MEM
                   ? QStringLiteral("there is not enough memory to check it")
                   : cutShortReason();
    }
    // Qt's reader paints the first picture on a screen of the size the file declares.
    std::optional<QString> reason;
    if (file->SWidth > kMaxPictureSide || file->SHeight > kMaxPictureSide ||
        qint64(file->SWidth) * file->SHeight > kMaxPicturePixels) {
        reason = QStringLiteral("its screen declares %1 x %2 pixels, more than a picture may have")
                     .arg(file->SWidth)
                     .arg(file->SHeight);
    } else {
        reason = firstFrameNotWhole(file);
    }
    DGifCloseFile(file, &error);
    return reason;
}

std::optional<QString> bmpNotWhole(QIODevice& device, qint64 fileSize) {
    constexpr int kFileHeader = 14;
    const QByteArray header = device.read(kFileHeader + 40);
    if (header.size() < kFileHeader + 16) {
        return cutShortReason();
    }
    const quint32 dataOffset = little(header, 10, 4);
    const quint32 infoSize = little(header, 14, 4);
    const bool core = infoSize == 12;  // the oldest header, of 16-bit sizes
    if (!core && header.size() < kFileHeader + 40) {
        return cutShortReason();
    }
    const qint64 width = core ? little(header, 18, 2) : qint32(little(header, 18, 4));
    const qint64 height =
        std::abs(core ? qint64(little(header, 20, 2)) : qint64(qint32(little(header, 22, 4))));
    const int bits = int(little(header, core ? 24 : 28, 2));
    const quint32 compression = core ? 0 : little(header, 30, 4);
    const quint32 colours = core ? 0 : little(header, 46, 4);
    // Beyond the sides a picture may have, no count of its rows is needed (nor would it fit in
    // 64 bits): Qt's reader refuses these itself.
    if (width <= 0 || width > kMaxPictureSide || height == 0 || height > kMaxPictureSide ||
        bits <= 0 || bits > 32) {
        return std::nullopt;
    }
    // The pixels start where the header says, but never before the colour masks and the
    // palette have ended.
    qint64 afterHeader = kFileHeader + qint64(infoSize);
    if (infoSize == 40 && (compression == 3 || compression == 6)) {
        afterHeader += compression == 3 ? 12 : 16;
    }
    if (bits <= 8) {
        afterHeader += qint64(colours != 0 ? colours : 1U << bits) * (core ? 3 : 4);
    }
    const qint64 start = std::max<qint64>(dataOffset, afterHeader);
    if (compression == 1 || compression == 2) {
        if (!device.seek(start)) {
            return cutShortReason();
        }
        Bytes data(device);
        return runsComplete(data, compression == 2, height) ? std::nullopt
                                                            : std::optional(cutShortReason());
    }
    if (compression != 0 && compression != 3 && compression != 6) {
        return std::nullopt;  // left to Qt's reader, which refuses what it cannot read
    }
    // Rows are padded to whole 32-bit words; the last row's padding may be left out.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 needed = start + stride * (height - 1) + (width * bits + 7) / 8;
    return fileSize < needed ? std::optional(cutShortReason()) : std::nullopt;
}

}  // namespace slydra::makeset
