// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Picture files as bytes, for the tests and the fuzzer's seeds that feed them to the set maker.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <zlib.h>

namespace slydra::test {

// `image` encoded by Qt's writer for `format`, progressive where the format knows it; empty,
// with the writer's reason in `error` when one is given, where the writer refuses.
inline QByteArray encodedPicture(const QImage& image, const char* format, bool progressive = false,
                                 QString* error = nullptr) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        if (error) {
            *error = writer.errorString();
        }
        return {};
    }
    return buffer.data();
}

// The bytes as a gzip file, as an .svgz drawing is packed.
inline QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The JPEG with its last scan sent `times` times in all, as a file made to stall its reader
// sends it; empty for bytes with no scan.
inline QByteArray lastScanRepeated(const QByteArray& jpeg, int times) {
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    if (lastScan < 0) {
        return {};
    }
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    return jpeg.left(jpeg.size() - 2) + scan.repeated(times - 1) + QByteArray("\xFF\xD9", 2);
}

}  // namespace slydra::test
