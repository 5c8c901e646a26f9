// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/gif_shape.h"

namespace slydra::pictures {

namespace {

// Walks a GIF's blocks by their declared lengths and notes the screen size, the frame sizes and
// how the walk ended. readGifShape moves one Cursor forward through the header, the screen
// descriptor, an optional colour table and then block after block, stopping at the trailer without
// looking at what follows. Cursor's reads and skips check no bounds themselves, so a has()
// covering them must come first.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}

    // False when fewer than n bytes are left: the file is cut short.
    bool has(qsizetype n) const { return m_data.size() - m_pos >= n; }
    // Without the cast, a byte such as 0xFF could come out as -1 where char is signed, and a
    // length would turn negative.
    int byte() { return static_cast<unsigned char>(m_data[m_pos++]); }
    int word() {
        // The low byte comes first: 0x40 0x01 gives 320. It is read in its own statement because
        // the operands of | have no fixed order.
        const int low = byte();
        return low | (byte() << 8);
    }
    void skip(qsizetype n) { m_pos += n; }
    bool startsWith(const char* text) const {
        return QByteArrayView(m_data).sliced(m_pos).startsWith(text);
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// A colour table follows a block whose flags byte has the top bit set.
qsizetype colourTableBytes(int flags) {
    // The low three bits give the size: 0x80 means 2 colours or 6 bytes, 0x87 means 256 colours or
    // 768 bytes.
    return (flags & 0x80) ? 3 * (2 << (flags & 0x07)) : 0;
}

// Skips data sub-blocks up to and including the empty one that ends them.
bool skipSubBlocks(Cursor& in) {
    for (;;) {
        if (!in.has(1)) {
            return false;
        }
        const int length = in.byte();
        if (length == 0) {
            return true;
        }
        if (!in.has(length)) {
            return false;
        }
        in.skip(length);
    }
}

}  // namespace

GifShape readGifShape(const QByteArray& data) {
    GifShape shape;
    Cursor in(data);
    if (!in.has(6) || !(in.startsWith("GIF87a") || in.startsWith("GIF89a"))) {
        shape.verdict = GifShape::Verdict::NotGif;
        return shape;
    }
    in.skip(6);
    // Set ahead, so that each plain return below reports a file that ends too soon.
    shape.verdict = GifShape::Verdict::CutShort;
    if (!in.has(7)) {
        return shape;
    }
    const int width = in.word();
    const int height = in.word();
    shape.screen = QSize(width, height);
    const int flags = in.byte();
    in.skip(2);  // background colour index, pixel proportions
    if (!in.has(colourTableBytes(flags))) {
        return shape;
    }
    in.skip(colourTableBytes(flags));

    for (;;) {
        if (!in.has(1)) {
            return shape;
        }
        switch (in.byte()) {
            case 0x3B:  // trailer
                shape.verdict = shape.frames.isEmpty() ? GifShape::Verdict::Malformed
                                                       : GifShape::Verdict::Complete;
                return shape;
            case 0x21:  // extension: a label, then sub-blocks
                if (!in.has(1)) {
                    return shape;
                }
                in.skip(1);
                if (!skipSubBlocks(in)) {
                    return shape;
                }
                break;
            case 0x2C: {  // image descriptor
                if (!in.has(9)) {
                    return shape;
                }
                in.skip(4);  // left, top
                const int frameWidth = in.word();
                const int frameHeight = in.word();
                // Noted before its data is checked, so a file cut short inside a frame still lists
                // that frame.
                shape.frames.append(QSize(frameWidth, frameHeight));
                const int frameFlags = in.byte();
                // The extra byte is the minimum code size, read right after the table.
                if (!in.has(colourTableBytes(frameFlags) + 1)) {
                    return shape;
                }
                in.skip(colourTableBytes(frameFlags));
                const int minimumCodeSize = in.byte();
                // The first codes are one bit longer than this, and GIF codes have at most 12
                // bits, so 11 is the last that fits.
                if (minimumCodeSize < 2 || minimumCodeSize > 11) {
                    shape.verdict = GifShape::Verdict::Malformed;
                    return shape;
                }
                if (!skipSubBlocks(in)) {
                    return shape;
                }
                break;
            }
            default:
                shape.verdict = GifShape::Verdict::Malformed;
                return shape;
        }
    }
}

}  // namespace slydra::pictures
