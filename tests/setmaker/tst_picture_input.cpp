// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a player's picture file, as slydra-makeset and a drop on the window read it, against
// files made to hurt: drawings that reach outside themselves, pictures that cost unbounded work
// or claim unbounded memory, files cut short, and names that are no picture file at all.

#include "setmaker/gif_writer.h"
#include "setmaker/jpeg_check.h"
#include "setmaker/make_set.h"
#include "support/picture_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <thread>

#include <jpeglib.h>
#include <zlib.h>

using slydra::makeset::PictureRead;
using slydra::makeset::readPicture;
using slydra::test::gzipped;
using slydra::test::lastScanRepeated;

namespace {

// Only the "packed, cut short" row of svgDrawings uses this text: it is gzipped there and just the
// first 40 bytes are kept.
const QByteArray kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
    "height=\"150\"><rect width=\"200\" height=\"150\" "
    "fill=\"teal\"/></svg>";

// Something to recognise after a round trip: a gradient under a few hard shapes.
QImage picture(int width, int height) {
    // A QImage made from a size starts with undefined pixels, so the gradient fill has to cover
    // the whole rectangle before the shapes go on.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(20, 60, 160));
    sky.setColorAt(1, QColor(250, 190, 120));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 30, 60));
    // The shapes are fractions of the size, so they keep their places at any size: at 240 x 180
    // the ellipse starts at (24, 36) and measures 120 x 72.
    p.drawEllipse(QRectF(width * 0.1, height * 0.2, width * 0.5, height * 0.4));
    p.setBrush(QColor(240, 240, 250));
    p.drawRect(QRectF(width * 0.6, height * 0.5, width * 0.3, height * 0.4));
    return image;
}

// Returns an empty array, with a warning, when the format cannot be written. That is no failure
// yet, as the _data functions encode before it is known whether a row will be skipped; the tests
// check the bytes.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QString error;
    const QByteArray bytes = slydra::test::encodedPicture(image, format, progressive, &error);
    if (bytes.isEmpty()) {
        qWarning("cannot write %s: %s", format, qPrintable(error));
    }
    return bytes;
}

// writeGif takes a path, so the bytes go through a temporary folder that is removed on return,
// after readAll has copied them. An error from the writer gives an empty array.
QByteArray gifOf(const QImage& image) {
    QTemporaryDir folder;
    const QString path = folder.filePath("picture.gif");
    if (auto error = slydra::gif::writeGif(image, path)) {
        qWarning("%s", qPrintable(*error));
        return {};
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// WriteOnly truncates a file that is there already. cutShortPictures depends on it when it writes
// the shorter bytes over the whole picture at the same path.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Most significant byte first, the order PNG uses: 8000 is 0x1F40 and goes out as 00 00 1F 40.
void append32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

// A PNG of a header and the start of its data: all a reader needs to know what the picture
// would take.
QByteArray pngHeaderOnly(int width, int height, int bitDepth) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A chunk is the length, the type, the data and a checksum. The length counts the data alone,
    // while the checksum covers type and data, so the two are joined first. For the empty IEND the
    // length is 0 and the checksum is of the type only.
    auto chunk = [&](const char* type, const QByteArray& data) {
        append32(png, quint32(data.size()));
        const QByteArray typed = QByteArray(type) + data;
        png.append(typed);
        append32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                    uInt(typed.size()))));
    };
    QByteArray header;
    append32(header, quint32(width));
    append32(header, quint32(height));
    // This brings the header to the 13 bytes PNG demands: 4 + 4 for the size, 1 for the depth, 1
    // for the colour type and 3 zeros, the last of which means no interlacing.
    header.append(char(bitDepth)).append(char(6)).append(3, '\0');  // RGBA, deflate, no filter
    chunk("IHDR", header);
    // Far too little data for the sizes used here, so a picture that passes the size limits still
    // fails when it is decoded.
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00", 5));
    chunk("IEND", {});
    return png;
}

// A progressive JPEG of flat grey in 1 + 1 scans, each at full precision: a scan of this kind
// may come again without libjpeg finding fault with the progression.
QByteArray fullPrecisionScans() {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer of size 0 makes jpeg_mem_dest allocate its own. The final pointer and size are
    // there once jpeg_finish_compress has run, and the caller has to free the buffer.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 64;
    info.image_height = 64;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // This needs in_color_space to be set already, and it clears any scan script, so kScans can
    // only be assigned after it.
    jpeg_set_defaults(&info);
    // Each entry holds the number of components, their indexes, the first and last coefficient,
    // and two bit positions. The first scan carries coefficient 0 and the second 1 to 63. Both bit
    // positions are 0, so neither scan leaves bits for a later one to refine. libjpeg keeps the
    // pointer, so the table must outlive the compression.
    static const jpeg_scan_info kScans[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    info.scan_info = kScans;
    info.num_scans = 2;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(64, 150);
    // jpeg_write_scanlines advances next_scanline itself, so this writes the same row 64 times.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the buffer is freed; jpeg_destroy_compress does not free it.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// An 8-bit BMP of run-length coded rows, each one run of one colour, with the end marker.
QByteArray runLengthBmp(int width, int height) {
    // The coding is in pairs: a count and a palette index, with 0 0 ending a row and 0 1 ending
    // the picture.
    QByteArray runs;
    for (int y = 0; y < height; ++y) {
        // A count is one byte, so a row is split into runs of at most 200: 240 pixels become 200 +
        // 40. The colour y * 7 % 4 goes 0, 3, 2, 1 and round again, so neighbouring rows differ.
        for (int x = 0; x < width; x += 200) {
            runs.append(char(std::min(200, width - x))).append(char(y * 7 % 4));
        }
        runs.append('\0').append('\0');
    }
    runs.append('\0').append('\1');
    QByteArray palette;
    for (const QRgb colour :
         {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 240)}) {
        // Palette entries are blue, green, red and a zero byte.
        palette.append(char(qBlue(colour))).append(char(qGreen(colour)));
        palette.append(char(qRed(colour))).append('\0');
    }
    // Appends the low `size` bytes of the value, least significant first, as BMP wants its
    // numbers.
    auto little = [](QByteArray& out, quint32 value, int size) {
        for (int i = 0; i < size; ++i) {
            out.append(char((value >> (8 * i)) & 0xFF));
        }
    };
    // The pixel data follows the 14-byte file header, the 40-byte picture header and 4 colours of
    // 4 bytes, so it starts at 70. At 240 x 180 the runs take 180 * 6 + 2 = 1082 bytes and the
    // file 1152.
    const quint32 offset = 14 + 40 + quint32(palette.size());
    QByteArray bmp("BM");
    little(bmp, offset + quint32(runs.size()), 4);
    little(bmp, 0, 4);
    little(bmp, offset, 4);
    little(bmp, 40, 4);
    little(bmp, quint32(width), 4);
    // A positive height means that rows are stored bottom first, so the first row of runs is the
    // lowest of the picture.
    little(bmp, quint32(height), 4);
    little(bmp, 1, 2);
    little(bmp, 8, 2);
    little(bmp, 1, 4);  // RLE8
    little(bmp, quint32(runs.size()), 4);
    little(bmp, 2835, 4);
    little(bmp, 2835, 4);
    // The number of palette entries, which has to agree with the four colours above, as the offset
    // of the pixel data counts on them.
    little(bmp, 4, 4);
    little(bmp, 0, 4);
    return bmp + palette + runs;
}

// An uncompressed 24-bit TGA, with the footer of version 2.0 that Qt's reader asks for.
QByteArray tgaOf(const QImage& image) {
    // The header is 18 bytes, and those left at zero say that there is no name field and no colour
    // map. Type 2 is uncompressed true colour.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    // Sizes are two bytes, low byte first: 240 is stored as F0 00.
    tga[12] = char(image.width() & 0xFF);
    tga[13] = char(image.width() >> 8);
    tga[14] = char(image.height() & 0xFF);
    tga[15] = char(image.height() >> 8);
    tga[16] = 24;
    tga[17] = 0x20;  // top row first
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            tga.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        }
    }
    // The footer is 26 bytes: two offsets of 4 bytes left at zero, then the signature. The length
    // 18 takes in the zero byte that ends the 17-character literal, which belongs to the
    // signature.
    return tga + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// Opens the FIFO for writing, and at once closes it again, for as long as a reader is stuck on
// it past `patience`: whatever waits there then reads the end of the data, so a test of a fault
// that hangs fails instead of hanging.
class FifoWatchdog {
public:
    FifoWatchdog(const QString& fifo, std::chrono::seconds patience)
        : m_fifo(QFile::encodeName(fifo)), m_thread([this, patience] { watch(patience); }) {}
    // The flag is set under the mutex so that the thread cannot miss the wake-up between testing
    // the flag and going to sleep. The join keeps the members alive until the thread has left
    // them.
    ~FifoWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Atomic, so a test can ask without the lock while the thread runs. It has to be asked before
    // the watchdog is destroyed.
    bool fired() const { return m_fired; }

private:
    // Runs on the watchdog's own thread. If the destructor comes within `patience`, wait_for
    // returns true and the FIFO is never opened, so a reader that behaves is not disturbed.
    void watch(std::chrono::seconds patience) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, patience, [this] { return m_done; })) {
            return;
        }
        // Set before the FIFO is first opened, so a reader released by that open finds fired()
        // true when it returns.
        m_fired = true;
        // Tries again every 50 ms until the destructor asks for the end, because the reader may
        // open the FIFO more than once and get stuck anew.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open
            // for reading, so the watchdog itself cannot hang. When it succeeds, a waiting reader
            // is let through, and the close gives it the end of the data.
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    const QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex, as the condition for m_wake.
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;  // last: it starts with everything above in place
};

// Points the symbolic link `path` at one file and then the other, as fast as it can, until it
// is destroyed.
class Swapper {
public:
    // The strings are captured by value, so the thread does not depend on the caller's copies.
    Swapper(const QString& path, const QString& one, const QString& other)
        : m_thread([this, path, one, other] { swap(path, one, other); }) {}
    // The thread never sleeps, so an atomic flag is enough to stop it; the join lets the swap in
    // progress finish.
    ~Swapper() {
        m_done = true;
        m_thread.join();
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

private:
    // The new link is made under a spare name and then renamed over `path`. rename replaces a name
    // in one step, so a reader finds either one file or the other, never a missing name. The spare
    // is unlinked first because symlink refuses a name that exists.
    void swap(const QString& path, const QString& one, const QString& other) {
        const QByteArray target = QFile::encodeName(path);
        const QByteArray spare = target + ".spare";
        // Starts with `other`, as the caller has already pointed the link at `one`.
        for (bool toOther = true; !m_done; toOther = !toOther) {
            ::unlink(spare.constData());
            if (::symlink(QFile::encodeName(toOther ? other : one).constData(),
                          spare.constData()) == 0) {
                ::rename(spare.constData(), target.constData());
            }
        }
    }

    std::atomic<bool> m_done{false};
    std::thread m_thread;  // last: it starts with everything above in place
};

// Formats come from plugins found at run time, so the answer depends on the machine.
bool supported(const QByteArray& format) {
    return QImageReader::supportedImageFormats().contains(format);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test it is named after. Each test makes its own temporary folder, so no files are shared
// between rows.
class TestPictureInput : public QObject {
    Q_OBJECT

private slots:
    void svgDrawings_data();
    void svgDrawings();
    void svgNamingAFifoIsRefusedAtOnce_data();
    void svgNamingAFifoIsRefusedAtOnce();
    void jpegScans_data();
    void jpegScans();
    void cutShortPictures_data();
    void cutShortPictures();
    void filesThatAreNoPictureFile_data();
    void filesThatAreNoPictureFile();
    void aNameSwappedForAFifoNeverHangs();
    void decodedBytesAreCapped_data();
    void decodedBytesAreCapped();
    void gifScreensAreCapped_data();
    void gifScreensAreCapped();
};

void TestPictureInput::svgDrawings_data() {
    // The drawing's text; BESIDE stands for the path of a real picture in the same folder, CARRIED
    // for a data: URI of a small PNG, INNER for a data: URI of a drawing that refers to BESIDE.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("packed");     // sent through gzip, as an .svgz file is
    QTest::addColumn<QString>("reason");  // empty: drawn, at 200 x 150

    // Declares the xlink prefix for every row built with svg(). The row about an undeclared prefix
    // therefore spells out its own opening tag.
    const QByteArray open =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
        "height=\"150\">";
    auto svg = [&](const char* inner) { return open + inner + "</svg>"; };
    const char* kShapes = "<rect width=\"200\" height=\"150\" fill=\"teal\"/>";

    QTest::newRow("shapes only") << svg(kShapes) << false << "";
    // References that start with # stay inside the drawing and must be let through wherever they
    // stand: on a gradient, in a fill, in a style attribute and on a use element.
    QTest::newRow("references within itself")
        << svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
               "</linearGradient><linearGradient id=\"h\" xlink:href=\"#g\"/>"
               "<rect id=\"r\" width=\"50\" height=\"50\"/></defs>"
               "<rect width=\"200\" height=\"150\" fill=\"url(#h)\" style=\"stroke:url(#g)\"/>"
               "<use xlink:href=\"#r\" x=\"10\"/>")
        << false << "";
    QTest::newRow("a picture carried as a data: URI")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"data:image/png;base64,CARRIED\"/>")
        << false << "";
    // The address of a link is where a click leads, not something needed to draw the picture, so
    // it must not count as reaching outside.
    QTest::newRow("a link to a web page")
        << svg("<a xlink:href=\"https://example.org/\"><rect width=\"9\" height=\"9\"/></a>")
        << false << "";
    QTest::newRow("packed") << svg(kShapes) << true << "";

    QTest::newRow("a picture beside it, by xlink:href")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"BESIDE\"/>") << false
        << "outside itself";
    QTest::newRow("a picture beside it, by href")
        << svg("<image width=\"200\" height=\"150\" href=\"BESIDE\"/>") << false
        << "outside itself";
    QTest::newRow("a picture beside it, by a file: URL")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"file://BESIDE\"/>") << false
        << "outside itself";
    QTest::newRow("a picture beside it, by a prefix never declared")
        << QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\">"
               "<image width=\"200\" height=\"150\" xlink:href=\"BESIDE\"/></svg>")
        << false << "outside itself";
    // The same "#r" passes on a use element in a row above. On an image element it is expected to
    // be refused as something outside.
    QTest::newRow("a picture named like a part of itself")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"#r\"/>") << false
        << "outside itself";
    // The references have to be checked in the unpacked text, not in the bytes of the file.
    QTest::newRow("a picture beside it, packed")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"BESIDE\"/>") << true
        << "outside itself";
    QTest::newRow("a gradient in another file")
        << svg("<rect width=\"200\" height=\"150\" fill=\"url(other.svg#g)\"/>") << false
        << "outside itself";
    QTest::newRow("a style sheet that imports another")
        << svg("<style>@import url(other.css);</style>") << false << "imports";
    QTest::newRow("a style that fills from a file")
        << svg("<style><![CDATA[rect { fill: url(BESIDE) }]]></style>") << false
        << "outside itself";
    QTest::newRow("a style sheet in another file")
        << ("<?xml-stylesheet href=\"other.css\" type=\"text/css\"?>" + svg(kShapes)) << false
        << "styled by another file";
    QTest::newRow("an entity in another file")
        << ("<!DOCTYPE svg [<!ENTITY x SYSTEM \"BESIDE\">]>" + svg("<desc>&x;</desc>")) << false
        << "outside itself";
    // The attribute itself shows no path, only &p;, so the check must work on the value after the
    // entity has been expanded.
    QTest::newRow("a picture beside it, named by an entity")
        << ("<!DOCTYPE svg [<!ENTITY p \"BESIDE\">]>" +
            svg("<image width=\"200\" height=\"150\" xlink:href=\"&p;\"/>"))
        << false << "outside itself";
    // The outer drawing names no file. Its refusal must rest on the carried data being a drawing,
    // whatever that drawing refers to.
    QTest::newRow("a drawing carried inside")
        << svg("<image width=\"200\" height=\"150\" "
               "xlink:href=\"data:image/svg+xml;base64,INNER\"/>")
        << false << "another SVG drawing";
    // A header alone claims 144 megapixels of the memory a picture may have.
    QTest::newRow("a carried picture past the pixels allowed")
        << svg("<image width=\"200\" height=\"150\" xlink:href=\"data:image/png;base64,HUGE\"/>")
        << false << "megapixels";
    // 17 MiB of spaces pack into a very small file, so only the unpacked length can give it away.
    // Spaces also hold no zero byte, which would end the text early in svg().
    QTest::newRow("packed, unpacking past the text allowed")
        << svg(QByteArray(17 * 1024 * 1024, ' ').constData()) << true << "unpacks to more than";
    // A marker, not a drawing: svgDrawings swaps it for the first 40 bytes of a gzipped kDrawing.
    QTest::newRow("packed, cut short") << QByteArray("CUT") << true << "cut short";
    QTest::newRow("not well-formed") << svg("<rect width=\"200\"") << false << "damaged SVG";
}

void TestPictureInput::svgDrawings() {
    QFETCH(QByteArray, text);
    QFETCH(bool, packed);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString beside = folder.filePath("beside.png");
    // The picture beside the drawing exists and is sound, so a refusal cannot come from a missing
    // or damaged file.
    QVERIFY(picture(200, 150).save(beside));
    // The path goes into this inner drawing directly. Once the text is in base64, the replacement
    // of BESIDE further down could no longer reach it.
    const QByteArray inner =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink="
        "\"http://www.w3.org/1999/xlink\" width=\"9\" height=\"9\"><image "
        "width=\"9\" height=\"9\" xlink:href=\"" +
        QFile::encodeName(beside) + "\"/></svg>";
    text.replace("CARRIED", encoded(picture(20, 15), "png").toBase64());
    text.replace("INNER", inner.toBase64());
    text.replace("HUGE", pngHeaderOnly(12000, 12000, 8).toBase64());
    text.replace("BESIDE", QFile::encodeName(beside));
    QByteArray bytes = packed ? gzipped(text) : text;
    if (text == "CUT") {
        bytes = gzipped(kDrawing).left(40);
    }
    const QString path = folder.filePath(packed ? "drawing.svgz" : "drawing.svg");
    QVERIFY(writeFile(path, bytes));

    const PictureRead read = readPicture(path);
    if (reason.isEmpty()) {
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(read.image.size(), QSize(200, 150));
        return;
    }
    QVERIFY(!read);
    // The message must name the file as well as the reason, and the next check keeps it to a
    // single line.
    QVERIFY2(read.error.contains(path) && read.error.contains(reason), qPrintable(read.error));
    QVERIFY(!read.error.contains('\n'));
}

void TestPictureInput::svgNamingAFifoIsRefusedAtOnce_data() {
    QTest::addColumn<QString>("reference");  // FIFO stands for its absolute path
    QTest::newRow("by its path") << "FIFO";
    // QString::replace is case-sensitive, so this lower-case name is left as it is: a relative
    // reference to the FIFO in the drawing's folder.
    QTest::newRow("by its name beside the drawing") << "fifo";
    QTest::newRow("by a file: URL") << "file://FIFO";
}

// Nothing writes to this FIFO, so a reader that opened it would wait for ever. The reference has
// to be refused from the text alone, before the name is opened.
void TestPictureInput::svgNamingAFifoIsRefusedAtOnce() {
    QFETCH(QString, reference);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fifo = folder.filePath("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    reference.replace("FIFO", fifo);
    const QString path = folder.filePath("drawing.svg");
    QVERIFY(writeFile(path,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www."
                      "w3.org/1999/xlink\" width=\"200\" height=\"150\"><image width=\"200\" "
                      "height=\"150\" xlink:href=\"" +
                          QFile::encodeName(reference) + "\"/></svg>"));
    // Declared outside the block, so that the result and the flag are still there when the
    // watchdog is gone and its thread joined.
    PictureRead read;
    bool hung = false;
    {
        const FifoWatchdog watchdog(fifo, std::chrono::seconds(20));
        read = readPicture(path);
        hung = watchdog.fired();
    }
    QVERIFY2(!hung, "the reader waited on the FIFO the drawing names");
    QVERIFY(!read);
    QVERIFY2(read.error.contains("outside itself"), qPrintable(read.error));
}

void TestPictureInput::jpegScans_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("scans");       // of the full-precision kind; else how often the last
    QTest::addColumn<QString>("reason");  // empty: read
    QTest::newRow("progressive, as written") << "progressive" << 1 << "";
    // Each repeat costs a pass over the whole picture: 1000 of them took minutes.
    QTest::newRow("progressive, last scan 200 times") << "progressive" << 200 << "damaged JPEG";
    // This row and the next stand on either side of the limit: exactly kMaxJpegScans scans are
    // read, one more is refused.
    QTest::newRow("full-precision scans, as many as allowed")
        << "full" << slydra::makeset::kMaxJpegScans << "";
    QTest::newRow("full-precision scans, one more than allowed")
        << "full" << slydra::makeset::kMaxJpegScans + 1 << "scans";
    QTest::newRow("full-precision scans, 2000") << "full" << 2000 << "scans";
}

void TestPictureInput::jpegScans() {
    QFETCH(QString, kind);
    QFETCH(int, scans);
    QFETCH(QString, reason);
    QByteArray bytes;
    QSize size;
    if (kind == "progressive") {
        // One flat colour: the last scan refines nothing and is only a few bytes long.
        QImage flat(400, 300, QImage::Format_RGB32);
        flat.fill(QColor(90, 140, 60));
        // The count is how often the last scan stands in the file altogether, so 1 leaves the
        // picture as it was written.
        bytes = lastScanRepeated(encoded(flat, "jpeg", true), scans);
        size = flat.size();
    } else {
        // fullPrecisionScans has one scan before its last, so repeating the last one scans - 1
        // times gives `scans` in all: for 2000, one and then 1999.
        bytes = lastScanRepeated(fullPrecisionScans(), scans - 1);
        size = QSize(64, 64);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("photo.jpg");
    QVERIFY(writeFile(path, bytes));

    const PictureRead read = readPicture(path);
    if (reason.isEmpty()) {
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(read.image.size(), size);
        return;
    }
    QVERIFY(!read);
    QVERIFY2(read.error.contains(path) && read.error.contains(reason), qPrintable(read.error));
}

void TestPictureInput::cutShortPictures_data() {
    QTest::addColumn<QByteArray>("format");  // as Qt's reader names it
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ours");  // refused by our own check, in our words

    const QImage image = picture(240, 180);
    QTest::newRow("JPEG") << QByteArray("jpeg") << "picture.jpg" << encoded(image, "jpeg") << true;
    QTest::newRow("JPEG, progressive")
        << QByteArray("jpeg") << "picture.jpg" << encoded(image, "jpeg", true) << true;
    QTest::newRow("PNG") << QByteArray("png") << "picture.png" << encoded(image, "png") << false;
    QTest::newRow("GIF") << QByteArray("gif") << "picture.gif" << gifOf(image) << true;
    QTest::newRow("BMP, 24-bit") << QByteArray("bmp") << "picture.bmp" << encoded(image, "bmp")
                                 << true;
    QTest::newRow("BMP, 8-bit palette")
        << QByteArray("bmp") << "picture.bmp"
        << encoded(image.convertToFormat(QImage::Format_Indexed8), "bmp") << true;
    // These are the 1152 bytes worked out in runLengthBmp. Cut to 60 % they are 691, which ends
    // among the runs, with headers and palette complete.
    QTest::newRow("BMP, run-length coded")
        << QByteArray("bmp") << "picture.bmp" << runLengthBmp(240, 180) << true;
    QTest::newRow("PPM") << QByteArray("ppm") << "picture.ppm" << encoded(image, "ppm") << false;
    QTest::newRow("PGM") << QByteArray("pgm") << "picture.pgm"
                         << encoded(image.convertToFormat(QImage::Format_Grayscale8), "pgm")
                         << false;
    QTest::newRow("TIFF") << QByteArray("tiff") << "picture.tif" << encoded(image, "tiff") << false;
    QTest::newRow("WebP") << QByteArray("webp") << "picture.webp" << encoded(image, "webp")
                          << false;
    QTest::newRow("TGA") << QByteArray("tga") << "picture.tga" << tgaOf(image) << false;
}

void TestPictureInput::cutShortPictures() {
    QFETCH(QByteArray, format);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ours);
    // The skip comes before the check for empty bytes, as a format without a plugin may have left
    // them empty.
    if (!supported(format)) {
        QSKIP("Qt's reader of this format is not installed");
    }
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(file);

    QVERIFY(writeFile(path, bytes));
    // The whole file has to be read first; only then does the refusal below show that the cut was
    // the cause.
    const PictureRead whole = readPicture(path);
    QVERIFY2(whole, qPrintable(whole.error));
    QCOMPARE(whole.image.size(), QSize(240, 180));

    // As `head -c` cuts it: 60 % of the file, so 40 % of the picture is missing.
    QVERIFY(writeFile(path, bytes.left(bytes.size() * 6 / 10)));
    const PictureRead cut = readPicture(path);
    QVERIFY2(!cut, "a picture cut short was read");
    QVERIFY2(cut.error.contains(path), qPrintable(cut.error));
    // For the other formats only a refusal naming the file is asked for, not its wording.
    if (ours) {
        QVERIFY2(cut.error.contains("cut short"), qPrintable(cut.error));
    }
}

void TestPictureInput::filesThatAreNoPictureFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo"
                            << "it is a named pipe (FIFO), not a regular file";
    QTest::newRow("a symbolic link to a FIFO") << "link to fifo"
                                               << "it is a named pipe (FIFO), not a regular file";
    QTest::newRow("a device") << "device"
                              << "it is a device, not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, not a regular file";
    QTest::newRow("symbolic links in a loop") << "loop"
                                              << "symbolic links that form a loop";
    QTest::newRow("a name not valid UTF-8") << "not UTF-8"
                                            << "not valid UTF-8";
    QTest::newRow("no such file") << "missing"
                                  << "there is no such file";
}

void TestPictureInput::filesThatAreNoPictureFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QByteArray removeAtEnd;
    // Declared after the folder, so it runs before the folder's destructor and leaves it a
    // directory it can remove. It also runs when a failed QVERIFY returns early.
    const auto removeUnnamed = qScopeGuard([&] {
        if (!removeAtEnd.isEmpty()) {
            ::unlink(removeAtEnd.constData());
        }
    });
    // Made for every kind, even those that do not name it, because the watchdog below needs a FIFO
    // to watch.
    const QString fifo = folder.filePath("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QString path = folder.filePath("picture.png");
    if (kind == "fifo") {
        path = fifo;
    } else if (kind == "link to fifo") {
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == "device") {
        // This device delivers bytes without end, and the watchdog could not stop a read of it, so
        // it has to be refused by its kind.
        path = "/dev/zero";
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "loop") {
        // The two links name each other: picture.png leads to other.png and back. A link may be
        // made before its target exists.
        QVERIFY(QFile::link(folder.filePath("other.png"), path));
        QVERIFY(QFile::link(path, folder.filePath("other.png")));
    } else if (kind == "not UTF-8") {
        // A picture whose name holds the byte 0xFF, which no UTF-8 text does: Qt's text of the
        // name cannot give the bytes back.
        const QByteArray native = QFile::encodeName(folder.path()) + "/caf\xFF.png";
        // QTemporaryDir cannot name it either.
        removeAtEnd = native;
        // Opened through the system call, with the raw bytes of the name, since a QString cannot
        // carry them.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        // A sound picture, so that nothing but its name can be the reason for the refusal.
        const QByteArray png = encoded(picture(100, 100), "png");
        QCOMPARE(::write(fd, png.constData(), std::size_t(png.size())), ssize_t(png.size()));
        ::close(fd);
        path = QFile::decodeName(native);
    }
    PictureRead read;
    bool hung = false;
    {
        const FifoWatchdog watchdog(fifo, std::chrono::seconds(20));
        read = readPicture(path);
        hung = watchdog.fired();
    }
    QVERIFY2(!hung, "the reader waited on a FIFO");
    QVERIFY(!read);
    QVERIFY2(read.error.contains(path) && read.error.contains(reason), qPrintable(read.error));
    QVERIFY(!read.error.contains('\n'));
}

void TestPictureInput::aNameSwappedForAFifoNeverHangs() {
    // A drop's file swapped for a FIFO between a look at its name and the read: the name turns
    // from a picture into a FIFO and back as fast as it can, while it is read again and again.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fifo = folder.filePath("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString real = folder.filePath("real.png");
    QVERIFY(picture(100, 100).save(real));
    const QString path = folder.filePath("picture.png");
    QVERIFY(QFile::link(real, path));

    int read = 0;
    int refused = 0;
    bool hung = false;
    {
        const FifoWatchdog watchdog(fifo, std::chrono::seconds(20));
        // Declared after the watchdog and so destroyed first: the swapping stops while the
        // watchdog can still release a reader.
        const Swapper swapper(path, real, fifo);
        // Ends as soon as the watchdog has fired, since one read that waited already decides the
        // test.
        for (int i = 0; i < 300 && !watchdog.fired(); ++i) {
            const PictureRead picture = readPicture(path);
            if (picture) {
                ++read;
            } else {
                // The one refusal allowed. "No such file" would fail here, and Swapper's rename
                // keeps it from happening.
                QVERIFY2(picture.error.contains("not a regular file"), qPrintable(picture.error));
                ++refused;
            }
        }
        hung = watchdog.fired();
    }
    QVERIFY2(!hung, "a read waited on the FIFO");
    // How the 300 attempts divide depends on timing, so the counts are reported and not checked.
    qInfo("%d reads, %d refusals", read, refused);
}

void TestPictureInput::decodedBytesAreCapped_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("tooBig");
    // 64 megapixels: within the pixels allowed, but at 16 bits a channel 512 MB once decoded.
    QTest::newRow("8 bits a channel, 64 megapixels") << 8000 << 8 << false;
    QTest::newRow("16 bits a channel, 64 megapixels") << 8000 << 16 << true;
    // Four channels of 2 bytes make 7000 * 7000 * 8 = 392 million bytes, under the limit that the
    // 512 million of the row above exceed.
    QTest::newRow("16 bits a channel, 49 megapixels") << 7000 << 16 << false;
}

void TestPictureInput::decodedBytesAreCapped() {
    QFETCH(int, side);
    QFETCH(int, bitDepth);
    QFETCH(bool, tooBig);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("deep.png");
    // The header alone: refused by its size before a pixel is decoded, or else as damaged.
    QVERIFY(writeFile(path, pngHeaderOnly(side, side, bitDepth)));
    const PictureRead read = readPicture(path);
    QVERIFY(!read);
    // Every row is refused, as the data is incomplete, so the wording tells the cases apart: the
    // limit on memory must be named exactly when the size exceeds it.
    QCOMPARE(read.error.contains("MB allowed"), tooBig);
    // The largest row has 64 megapixels, so a refusal for its pixel count would mean that the
    // wrong limit was applied.
    QVERIFY2(!read.error.contains("megapixels allowed"), qPrintable(read.error));
}

void TestPictureInput::gifScreensAreCapped_data() {
    // A GIF's first picture is painted on a screen of the size the file declares, which Qt's
    // reader does not give as the picture's size.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("tooBig");
    QTest::newRow("the picture's own") << QSize(240, 180) << false;
    // Only the side is too long here: 240 x 40000 is 9.6 megapixels, far fewer than the 64 that
    // are let through elsewhere.
    QTest::newRow("taller than a side may be") << QSize(240, 40000) << true;
    // 108 megapixels in all, to test the limit on the area.
    QTest::newRow("more pixels than allowed") << QSize(12000, 9000) << true;
}

void TestPictureInput::gifScreensAreCapped() {
    QFETCH(QSize, screen);
    QFETCH(bool, tooBig);
    QByteArray gif = gifOf(picture(240, 180));
    // Also stops the test here if gifOf failed and returned nothing, before the bytes below are
    // written.
    QVERIFY(gif.startsWith("GIF"));
    // The screen size follows the 6-byte signature, two bytes each for width and height, low byte
    // first: a height of 40000 is 0x9C40, so 40 and then 9C. The picture inside stays 240 x 180.
    gif[6] = char(screen.width() & 0xFF);
    gif[7] = char(screen.width() >> 8);
    gif[8] = char(screen.height() & 0xFF);
    gif[9] = char(screen.height() >> 8);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("screen.gif");
    QVERIFY(writeFile(path, gif));
    const PictureRead read = readPicture(path);
    QCOMPARE(!read, tooBig);
    if (tooBig) {
        QVERIFY2(read.error.contains(path) && read.error.contains("more than"),
                 qPrintable(read.error));
    } else {
        QCOMPARE(read.image.size(), screen);
    }
}

// No GUI application is created, so the tests need no display; painting shapes on a QImage works
// without one.
QTEST_GUILESS_MAIN(TestPictureInput)
#include "tst_picture_input.moc"
