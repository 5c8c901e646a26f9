// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/jpeg_check.h"

#include "setmaker/make_set.h"

#include <QIODevice>

#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

namespace slydra::makeset {

namespace {

// What a 100-megapixel progressive picture needs to be decoded at all.
constexpr long kDecoderMemory = 1024L * 1024 * 1024;

enum class Verdict { Read, Fatal, DataMissing, Damaged, TooManyScans };

// libjpeg reports through callbacks; a fatal error must not return to it, and neither may a
// complaint that already decides the verdict, so both jump back. Plain data only: the jump
// skips destructors.
struct Decoder {
    jpeg_error_mgr errors;  // first, so libjpeg's pointer to it is a pointer to the decoder
    jpeg_decompress_struct info;
    std::jmp_buf escape;
    Verdict verdict = Verdict::Read;
    int scans = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

struct Source {
    jpeg_source_mgr base;  // first, so libjpeg's pointer to it is a pointer to the source
    QIODevice* device;
    JOCTET buffer[65536];
};

Decoder& decoderOf(j_common_ptr info) {
    return *reinterpret_cast<Decoder*>(info->err);
}

[[noreturn]] void stop(j_common_ptr info, Verdict verdict) {
    Decoder& decoder = decoderOf(info);
    decoder.verdict = verdict;
    (*info->err->format_message)(info, decoder.message);
    std::longjmp(decoder.escape, 1);
}

void onFatal(j_common_ptr info) {
    stop(info, Verdict::Fatal);
}

void onMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level == 1 && code == JTRC_SOS) {
        if (++decoderOf(info).scans > kMaxJpegScans) {
            stop(info, Verdict::TooManyScans);
        }
        return;
    }
    if (level >= 0) {
        return;
    }
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
            stop(info, Verdict::DataMissing);
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_NOT_SEQUENTIAL:
            stop(info, Verdict::Damaged);
        default:
            // Extraneous bytes before a marker, which some cameras write, an unknown JFIF
            // version or a broken colour profile cost no pixel.
            return;
    }
}

void quiet(j_common_ptr) {}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer),
                                      qint64(sizeof source->buffer));
    if (got <= 0) {
        // The decoder is told the data ended, and given an end marker to stop on.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void termSource(j_decompress_ptr) {}

// The first half: the header, and the size and colours the output will have. Kept free of
// objects with destructors, as is the second half: a jump back would skip them.
bool readHeader(Decoder& decoder, Source& source, QSize scaledTo) {
    jpeg_decompress_struct& info = decoder.info;
    info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = onFatal;
    decoder.errors.emit_message = onMessage;
    decoder.errors.output_message = quiet;
    if (setjmp(decoder.escape) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillInput;
    source.base.skip_input_data = skipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    source.base.bytes_in_buffer = 0;
    source.base.next_input_byte = nullptr;
    info.src = &source.base;
    jpeg_read_header(&info, TRUE);
    info.mem->max_memory_to_use = kDecoderMemory;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        info.out_color_space = JCS_CMYK;
    } else {
        info.out_color_space = JCS_RGB;
    }
    if (scaledTo.isValid()) {
        for (const unsigned denominator : {8U, 4U, 2U}) {
            if ((info.image_width + denominator - 1) / denominator >= unsigned(scaledTo.width()) &&
                (info.image_height + denominator - 1) / denominator >=
                    unsigned(scaledTo.height())) {
                info.scale_num = 1;
                info.scale_denom = denominator;
                break;
            }
        }
    }
    jpeg_calc_output_dimensions(&info);
    return true;
}

// The second half: every scan read, then the rows into `bits`, `stride` bytes apart.
bool readPixels(Decoder& decoder, uchar* bits, qsizetype stride) {
    jpeg_decompress_struct& info = decoder.info;
    if (setjmp(decoder.escape) != 0) {
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bits + qsizetype(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Adobe's CMYK JPEGs, nearly all there are, store the inks inverted.
void cmykToRgb(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* in = line + 4 * x;
            const int k = in[3];
            out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
}

QString lowered(const char* message) {
    return QString::fromLocal8Bit(message).toLower();
}

JpegRead decode(Decoder& decoder, Source& source, QSize scaledTo) {
    if (!readHeader(decoder, source, scaledTo)) {
        return {};
    }
    const jpeg_decompress_struct& info = decoder.info;
    if (info.image_width > unsigned(kMaxPictureSide) ||
        info.image_height > unsigned(kMaxPictureSide) ||
        qint64(info.image_width) * info.image_height > kMaxPicturePixels) {
        return {QImage(), QStringLiteral("it declares %1 x %2 pixels, more than allowed")
                              .arg(info.image_width)
                              .arg(info.image_height)};
    }
    const QImage::Format format = info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8
                                  : info.out_color_space == JCS_CMYK    ? QImage::Format_RGB32
                                                                        : QImage::Format_RGB888;
    QImage image(int(info.output_width), int(info.output_height), format);
    if (image.isNull()) {
        return {QImage(), QStringLiteral("there is not enough memory to decode it")};
    }
    if (!readPixels(decoder, image.bits(), image.bytesPerLine())) {
        return {};
    }
    if (info.out_color_space == JCS_CMYK) {
        cmykToRgb(image);
    }
    if (scaledTo.isValid() && image.size() != scaledTo) {
        image = image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), QString()};
}

}  // namespace

JpegRead readJpeg(QIODevice& device, QSize scaledTo) {
    auto decoder = std::make_unique<Decoder>();
    auto source = std::make_unique<Source>();
    source->device = &device;
    JpegRead read = decode(*decoder, *source, scaledTo);
    jpeg_destroy_decompress(&decoder->info);
    switch (decoder->verdict) {
        case Verdict::Read:
            return read;
        case Verdict::Fatal:
            return {
                QImage(),
                QStringLiteral("it is a damaged JPEG picture (%1)").arg(lowered(decoder->message))};
        case Verdict::DataMissing:
            return {QImage(), QStringLiteral("its data ends before the picture it declares does: "
                                             "the file is cut short or damaged")};
        case Verdict::Damaged:
            return {
                QImage(),
                QStringLiteral("it is a damaged JPEG picture (%1)").arg(lowered(decoder->message))};
        case Verdict::TooManyScans:
            return {QImage(),
                    QStringLiteral("it is a JPEG picture in more than %1 scans; pictures come in "
                                   "about 10, so it is damaged or made to stall its reader")
                        .arg(kMaxJpegScans)};
    }
    return read;
}

}  // namespace slydra::makeset
