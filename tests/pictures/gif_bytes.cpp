// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gif_bytes.h"

#include <utility>

namespace slydra::pictures::test {

namespace {

// Packs codes least significant bit first, as GIF's LZW stream wants them.
class BitWriter {
public:
    void put(int code, int width) {
        m_acc |= static_cast<std::uint32_t>(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(static_cast<char>(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray finish() {
        if (m_bits > 0) {
            m_bytes.append(static_cast<char>(m_acc & 0xFF));
        }
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    std::uint32_t m_acc = 0;
    int m_bits = 0;
};

void putByte(QByteArray& bytes, int value) {
    bytes.append(static_cast<char>(value & 0xFF));
}

void appendWord(QByteArray& bytes, int value) {
    putByte(bytes, value);
    putByte(bytes, value >> 8);
}

void appendPalette(QByteArray& gif, const QVector<QRgb>& palette) {
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        putByte(gif, qRed(c));
        putByte(gif, qGreen(c));
        putByte(gif, qBlue(c));
    }
}

// The rows of a picture in the order an interlaced frame sends them.
QVector<std::uint8_t> interlacedRows(const GifFrame& frame) {
    const int width = frame.place.width();
    QVector<std::uint8_t> rows;
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < frame.place.height(); y += step) {
            rows += frame.pixels.mid(qsizetype(y) * width, width);
        }
    }
    return rows;
}

// Every pixel goes out as a literal 9-bit code. A clear code every 200 literals keeps the
// decoder's table from ever reaching 512 entries, so the code width never grows and no real
// compression is needed.
void appendPixelData(QByteArray& gif, const QVector<std::uint8_t>& pixels) {
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    putByte(gif, kMinCodeSize);
    BitWriter bits;
    bits.put(kClear, 9);
    int sinceClear = 0;
    for (const std::uint8_t index : pixels) {
        if (sinceClear == 200) {
            bits.put(kClear, 9);
            sinceClear = 0;
        }
        bits.put(index, 9);
        ++sinceClear;
    }
    bits.put(kEnd, 9);
    const QByteArray data = bits.finish();
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        putByte(gif, static_cast<int>(block.size()));
        gif.append(block);
    }
    putByte(gif, 0);  // end of the frame's data
}

void appendFrame(QByteArray& gif, const GifFrame& frame) {
    if (frame.transparent >= 0) {
        // Graphic control block: no disposal, no delay, a transparent index.
        gif.append("\x21\xF9\x04\x01\x00\x00", 6);
        putByte(gif, frame.transparent);
        putByte(gif, 0);
    }
    putByte(gif, 0x2C);
    appendWord(gif, frame.place.x());
    appendWord(gif, frame.place.y());
    appendWord(gif, frame.place.width());
    appendWord(gif, frame.place.height());
    const bool local = !frame.palette.isEmpty();
    putByte(gif, (local ? 0x87 : 0) | (frame.interlaced ? 0x40 : 0));
    if (local) {
        appendPalette(gif, frame.palette);
    }
    appendPixelData(gif, frame.interlaced ? interlacedRows(frame) : frame.pixels);
}

}  // namespace

void putWord(QByteArray& bytes, int offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

QByteArray gifBytes(QSize screen, const QVector<QRgb>& palette, const QVector<GifFrame>& frames) {
    QByteArray gif("GIF89a");
    appendWord(gif, screen.width());
    appendWord(gif, screen.height());
    putByte(gif, 0xF7);  // global colour table of 256 entries, 8 bits per primary
    putByte(gif, 0);     // background colour index
    putByte(gif, 0);     // square pixels
    appendPalette(gif, palette);
    for (const GifFrame& frame : frames) {
        appendFrame(gif, frame);
    }
    putByte(gif, 0x3B);  // trailer
    return gif;
}

QByteArray gifBytes(int width, int height, const QVector<QRgb>& palette,
                    const QVector<std::uint8_t>& pixels) {
    // The frame covers the whole screen, with no palette of its own and not interlaced.
    return gifBytes({width, height}, palette, {GifFrame({0, 0, width, height}, pixels)});
}

QByteArray solidGif(int width, int height, QRgb colour) {
    return gifBytes(width, height, {colour},
                    QVector<std::uint8_t>(static_cast<qsizetype>(width) * height, 0));
}

}  // namespace slydra::pictures::test
