// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/jpeg_check.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

namespace slydra::makeset {

namespace {

// libjpeg reports through callbacks; a fatal error must not return to it, so it jumps back.
struct Listener {
    jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to the listener
    std::jmp_buf escape;
    int dataMissing = 0;
    char fatal[JMSG_LENGTH_MAX] = {};
};

void onFatal(j_common_ptr info) {
    auto* listener = reinterpret_cast<Listener*>(info->err);
    (*info->err->format_message)(info, listener->fatal);
    std::longjmp(listener->escape, 1);
}

void onMessage(j_common_ptr info, int level) {
    // Warnings only. Extraneous bytes before a marker, which some cameras write, cost no pixel.
    const int code = info->err->msg_code;
    if (level < 0 &&
        (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)) {
        ++reinterpret_cast<Listener*>(info->err)->dataMissing;
    }
}

void quiet(j_common_ptr) {}

// What a 100-megapixel progressive picture needs to be decoded at all, as Qt's reader would.
constexpr long kDecoderMemory = 1024L * 1024 * 1024;

// Leaves the decoder's fatal message, if any, in `listener.fatal` and counts its complaints of
// missing data. Kept free of objects with destructors: longjmp would skip them.
void readThrough(FILE* file, Listener& listener) {
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&listener.base);
    listener.base.error_exit = onFatal;
    listener.base.emit_message = onMessage;
    listener.base.output_message = quiet;
    if (setjmp(listener.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // An eighth of the size: the decoder still reads every byte of the data, but does little
    // with it.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    info.mem->max_memory_to_use = kDecoderMemory;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace

std::optional<QString> jpegDataMissing(const QString& path) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        return std::nullopt;
    }
    Listener listener;
    readThrough(file, listener);
    std::fclose(file);
    if (listener.fatal[0] != '\0') {
        return QStringLiteral("it is a damaged JPEG picture (%1)")
            .arg(QString::fromLocal8Bit(listener.fatal).toLower());
    }
    if (listener.dataMissing > 0) {
        return QStringLiteral(
            "its data ends before the picture it declares does: the file is cut "
            "short or damaged");
    }
    return std::nullopt;
}

}  // namespace slydra::makeset
