// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/gif_pixels.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace slydra::pictures {

namespace {

// Runs a whole GIF in memory through giflib and throws the pixels away, keeping only whether every
// record could be read. checkGifPixels opens giflib on a Source, whose position moves on as giflib
// calls readFromSource, then takes records in turn until the trailer or the first failure. Each
// frame or extension must be read to its end before the next record type is asked for.
struct Source {
    const QByteArray& data;
    qsizetype at = 0;
};

// Near the end this gives fewer bytes than wanted, say 10 of 256, and then 0; giflib takes the
// short count as a read error.
int readFromSource(GifFileType* file, GifByteType* into, int wanted) {
    auto* source = static_cast<Source*>(file->UserData);
    const qsizetype left = source->data.size() - source->at;
    const int given = static_cast<int>(std::min<qsizetype>(std::max(wanted, 0), left));
    std::memcpy(into, source->data.constData() + source->at, static_cast<std::size_t>(given));
    source->at += given;
    return given;
}

GifPixels verdictOf(int error) {
    return error == D_GIF_ERR_NOT_ENOUGH_MEM ? GifPixels::OutOfMemory : GifPixels::Damaged;
}

// Skips the compressed data of a frame that has no pixels to decode.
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

bool decodeFrame(GifFileType* file, std::vector<GifPixelType>& row) {
    const int width = file->Image.Width;
    const int height = file->Image.Height;
    if (width <= 0 || height <= 0) {
        // Even a frame without pixels has compressed data, which must be passed to reach the next
        // record.
        return skipFrameData(file);
    }
    row.resize(static_cast<std::size_t>(width));
    // Interlaced rows arrive out of order, but there are still `height` of them, so one reused row
    // is enough.
    for (int y = 0; y < height; ++y) {
        if (DGifGetLine(file, row.data(), width) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

bool skipExtension(GifFileType* file) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) == GIF_ERROR) {
        return false;
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

}  // namespace

GifPixels checkGifPixels(const QByteArray& data) {
    Source source{data};
    int error = 0;
    GifFileType* file = DGifOpen(&source, readFromSource, &error);
    // With no file object to ask, the reason is in `error`; later failures leave theirs in
    // file->Error.
    if (file == nullptr) {
        return verdictOf(error);
    }
    std::vector<GifPixelType> row;
    GifPixels verdict = GifPixels::Complete;
    for (bool more = true; more && verdict == GifPixels::Complete;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        bool fine = DGifGetRecordType(file, &record) != GIF_ERROR;
        if (fine) {
            switch (record) {
                case IMAGE_DESC_RECORD_TYPE:
                    fine = DGifGetImageDesc(file) != GIF_ERROR && decodeFrame(file, row);
                    break;
                case EXTENSION_RECORD_TYPE:
                    fine = skipExtension(file);
                    break;
                case TERMINATE_RECORD_TYPE:
                    more = false;
                    break;
                default:
                    fine = false;
                    break;
            }
        }
        if (!fine) {
            verdict = verdictOf(file->Error);
        }
    }
    // This frees `file`, so file->Error had to be read before it.
    DGifCloseFile(file, &error);
    return verdict;
}

}  // namespace slydra::pictures
