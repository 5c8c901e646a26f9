// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace slydra::pictures {

namespace {

using Fault = DecodedGif::Fault;

struct Source {
    const QByteArray& data;
    qsizetype at = 0;
    // Whether giflib ever asked for more than was left: the file is cut short, whatever error
    // giflib then names.
    bool ranOut = false;
};

int readFromSource(GifFileType* file, GifByteType* into, int wanted) {
    auto* source = static_cast<Source*>(file->UserData);
    const qsizetype left = source->data.size() - source->at;
    const int given = static_cast<int>(std::min<qsizetype>(std::max(wanted, 0), left));
    source->ranOut = source->ranOut || given < wanted;
    std::memcpy(into, source->data.constData() + source->at, static_cast<std::size_t>(given));
    source->at += given;
    return given;
}

class GifHandle {
public:
    explicit GifHandle(GifFileType* file) : m_file(file) {}
    ~GifHandle() {
        int error = 0;
        DGifCloseFile(m_file, &error);
    }
    GifHandle(const GifHandle&) = delete;
    GifHandle& operator=(const GifHandle&) = delete;
    GifFileType* get() const { return m_file; }

private:
    GifFileType* m_file;
};

DecodedGif faulty(Fault fault, QSize declared = QSize()) {
    return {fault, QImage(), declared};
}

Fault faultOf(int error, const Source& source) {
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
        return Fault::OutOfMemory;
    }
    if (source.ranOut) {
        return Fault::CutShort;
    }
    switch (error) {
        case D_GIF_ERR_EOF_TOO_SOON:
        case D_GIF_ERR_IMAGE_DEFECT:
        case D_GIF_ERR_DATA_TOO_BIG:
            return Fault::Damaged;
        default:
            return Fault::Malformed;
    }
}

// The rows of a frame in the order its data holds them: an interlaced frame sends every eighth
// row from row 0, then from row 4, every fourth from row 2, and every second from row 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    constexpr std::array<std::array<int, 2>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : kPasses) {
        for (int y = start; y < height; y += step) {
            rows.push_back(y);
        }
    }
    return rows;
}

// The frame's colours: its own table, else the screen's; an index past the table is black, the
// transparent index (-1 for none) clear.
std::array<QRgb, 256> coloursOf(const GifFileType* file, int transparent) {
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    const ColorMapObject* map = file->Image.ColorMap ? file->Image.ColorMap : file->SColorMap;
    if (map) {
        const int count = std::clamp(map->ColorCount, 0, 256);
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = map->Colors[i];
            colours[static_cast<std::size_t>(i)] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    if (transparent >= 0 && transparent < 256) {
        colours[static_cast<std::size_t>(transparent)] = 0;
    }
    return colours;
}

// Reads past the compressed data of a frame whose pixels are not wanted.
bool skipFrameData(GifFileType* file) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &codeSize, &block) == GIF_ERROR) {
        return false;
    }
    while (block != nullptr) {
        if (DGifGetCodeNext(file, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

// Decodes the frame just described into `image`, which is the screen, already clear.
bool decodeFrameInto(GifFileType* file, QImage& image, int transparent) {
    const GifImageDesc& frame = file->Image;
    if (frame.Width == 0 || frame.Height == 0) {
        return skipFrameData(file);
    }
    const std::array<QRgb, 256> colours = coloursOf(file, transparent);
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    for (const int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(file, row.data(), frame.Width) == GIF_ERROR) {
            return false;
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(frame.Top + y)) + frame.Left;
        for (int x = 0; x < frame.Width; ++x) {
            out[x] = colours[row[static_cast<std::size_t>(x)]];
        }
    }
    return true;
}

// Reads an extension; a graphic control block sets the transparent index of the next frame.
bool readExtension(GifFileType* file, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) == GIF_ERROR) {
        return false;
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        transparent = (block[1] & 0x01) ? block[4] : -1;
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

bool tooLarge(QSize size, int maxSide) {
    return size.width() > maxSide || size.height() > maxSide;
}

bool withinScreen(const GifImageDesc& frame, QSize screen) {
    return frame.Left >= 0 && frame.Top >= 0 && frame.Left + frame.Width <= screen.width() &&
           frame.Top + frame.Height <= screen.height();
}

}  // namespace

DecodedGif decodeGif(const QByteArray& data, int maxSide) {
    // giflib itself looks at no more than "GIF" and would take any text after it for a header.
    if (!data.startsWith("GIF87a") && !data.startsWith("GIF89a")) {
        return faulty(Fault::NotGif);
    }
    Source source{data};
    int error = 0;
    GifFileType* opened = DGifOpen(&source, readFromSource, &error);
    if (opened == nullptr) {
        return faulty(faultOf(error, source));
    }
    const GifHandle gif(opened);
    GifFileType* file = gif.get();
    const QSize screen(file->SWidth, file->SHeight);
    if (tooLarge(screen, maxSide)) {
        return faulty(Fault::Oversized, screen);
    }

    DecodedGif decoded;
    bool haveFrame = false;
    int frames = 0;
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &record) == GIF_ERROR) {
            return faulty(faultOf(file->Error, source));
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return haveFrame ? decoded : faulty(Fault::Malformed);
        }
        if (record == EXTENSION_RECORD_TYPE) {
            if (!readExtension(file, transparent)) {
                return faulty(faultOf(file->Error, source));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            return faulty(Fault::Malformed);
        }
        if (++frames > kMaxGifFrames) {
            return faulty(Fault::TooManyFrames);
        }
        // giflib reads the frame's LZW code size along with its descriptor.
        if (DGifGetImageDesc(file) == GIF_ERROR) {
            return faulty(faultOf(file->Error, source));
        }
        if (static_cast<unsigned char>(data[source.at - 1]) < 2) {
            return faulty(Fault::Malformed);
        }
        const QSize frame(file->Image.Width, file->Image.Height);
        if (tooLarge(frame, maxSide)) {
            return faulty(Fault::Oversized, frame);
        }
        if (haveFrame) {
            if (!skipFrameData(file)) {
                return faulty(faultOf(file->Error, source));
            }
        } else {
            if (!withinScreen(file->Image, screen)) {
                return faulty(Fault::OutsideScreen);
            }
            decoded.image = QImage(screen, QImage::Format_ARGB32_Premultiplied);
            if (decoded.image.isNull()) {
                return faulty(screen.isEmpty() ? Fault::Malformed : Fault::OutOfMemory);
            }
            decoded.image.fill(Qt::transparent);
            if (!decodeFrameInto(file, decoded.image, transparent)) {
                return faulty(faultOf(file->Error, source));
            }
            haveFrame = true;
        }
    }
}

}  // namespace slydra::pictures
