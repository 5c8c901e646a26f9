// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gif_bytes.h"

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

}  // namespace

void putWord(QByteArray& bytes, int offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

QByteArray gifBytes(int width, int height, const QVector<QRgb>& palette,
                    const QVector<std::uint8_t>& pixels) {
    QByteArray gif("GIF89a");
    appendWord(gif, width);
    appendWord(gif, height);
    putByte(gif, 0xF7);  // global colour table of 256 entries, 8 bits per primary
    putByte(gif, 0);     // background colour index
    putByte(gif, 0);     // square pixels
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        putByte(gif, qRed(c));
        putByte(gif, qGreen(c));
        putByte(gif, qBlue(c));
    }
    putByte(gif, 0x2C);  // image descriptor: the frame covers the whole screen
    appendWord(gif, 0);
    appendWord(gif, 0);
    appendWord(gif, width);
    appendWord(gif, height);
    putByte(gif, 0);  // no local colour table, not interlaced

    // Every pixel goes out as a literal 9-bit code. A clear code every 200 literals keeps the
    // decoder's table from ever reaching 512 entries, so the code width never grows and no
    // real compression is needed.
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
    putByte(gif, 0);     // end of the frame's data
    putByte(gif, 0x3B);  // trailer
    return gif;
}

QByteArray solidGif(int width, int height, QRgb colour) {
    return gifBytes(width, height, {colour},
                    QVector<std::uint8_t>(static_cast<qsizetype>(width) * height, 0));
}

}  // namespace slydra::pictures::test
