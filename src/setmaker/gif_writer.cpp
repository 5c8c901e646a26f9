// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/gif_writer.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QFile>

#include <gif_lib.h>
#include <libimagequant.h>

#include <fcntl.h>
#include <unistd.h>

// The OpenMP runtime that libimagequant is built with (gcc's libgomp, linked by name in
// CMakeLists.txt so that a clang build calls the same runtime); declared here because only gcc
// ships its omp.h.
extern "C" {
int omp_get_max_threads();
void omp_set_num_threads(int);
}

namespace slydra::gif {

namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct GifMapDeleter {
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};

struct Quantized {
    std::vector<GifColorType> palette;
    std::vector<unsigned char> indices;  // width * height, row-major
};

QString liqError(const char* what, liq_error code) {
    return QStringLiteral("colour quantisation failed (%1, code %2)")
        .arg(QString::fromLatin1(what))
        .arg(static_cast<int>(code));
}

// `systemError` is errno as the failing call left it: where the system refused a write, as on
// a full disk, its reason is the one the player can act on, not giflib's "Failed to write".
QString gifError(const char* what, int code, int systemError = 0) {
    if ((code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_CLOSE_FAILED) && systemError != 0) {
        return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                            qt_error_string(systemError).toLower());
    }
    const char* text = GifErrorString(code);
    return QStringLiteral("%1: %2").arg(
        QString::fromLatin1(what),
        text ? QString::fromLatin1(text) : QStringLiteral("unknown GIF error"));
}

// The program's one thread policy is Qt's global thread pool: the set maker writes its tiles
// side by side there. libimagequant also spreads some of its loops over an OpenMP team of its
// own, as many threads as the machine has cores, started for each picture by the thread that
// calls it; for a tile of a few thousand pixels that costs more than it saves, and a team per
// pool thread would oversubscribe the machine many times over. libimagequant 2.x has no setting
// for this, and OpenMP keeps the team size per calling thread, so at Quick the quantiser is
// given a team of one for the call and the calling thread's own setting is put back after:
// nothing is left changed on a pool thread or on the window's. Thorough keeps the team, for
// pictures made one at a time.
class OpenMpTeamOfOne {
public:
    OpenMpTeamOfOne() : m_before(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~OpenMpTeamOfOne() { omp_set_num_threads(m_before); }
    OpenMpTeamOfOne(const OpenMpTeamOfOne&) = delete;
    OpenMpTeamOfOne& operator=(const OpenMpTeamOfOne&) = delete;

private:
    int m_before;
};

// Runs libimagequant over an opaque image. `rgba` must stay alive until the
// liq_image built on it is gone, which is why it is passed in by the caller.
std::optional<QString> quantize(const QImage& rgba, Effort effort, Quantized& out) {
    const int width = rgba.width();
    const int height = rgba.height();
    // First, so that the quantiser sees its team size from its first call to its last.
    std::optional<OpenMpTeamOfOne> teamOfOne;
    if (effort == Effort::Quick) {
        teamOfOne.emplace();
    }

    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr) {
        return QStringLiteral("colour quantisation failed (out of memory)");
    }
    // Speed 3 keeps nearly all of the slowest setting's quality at a fraction of its time;
    // 8 leaves out the quantiser's feedback loop and is about as fast as it goes.
    liq_set_speed(attr.get(), effort == Effort::Quick ? 8 : 3);

    std::vector<void*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // liq only reads the rows; constScanLine() avoids a detaching copy.
        rows[static_cast<size_t>(y)] = const_cast<uchar*>(rgba.constScanLine(y));
    }
    std::unique_ptr<liq_image, LiqImageDeleter> image(
        liq_image_create_rgba_rows(attr.get(), rows.data(), width, height, 0));
    if (!image) {
        return QStringLiteral("colour quantisation failed (cannot wrap image)");
    }

    liq_result* rawResult = nullptr;
    if (const liq_error err = liq_image_quantize(image.get(), attr.get(), &rawResult);
        err != LIQ_OK) {
        return liqError("quantize", err);
    }
    std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);

    // Full dithering hides banding in sky gradients; libimagequant leaves
    // areas the palette matches exactly undithered, so flat shapes stay clean.
    liq_set_dithering_level(result.get(), 1.0f);

    out.indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (const liq_error err = liq_write_remapped_image(result.get(), image.get(),
                                                       out.indices.data(), out.indices.size());
        err != LIQ_OK) {
        return liqError("remap", err);
    }

    // The palette is only final after remapping.
    const liq_palette* palette = liq_get_palette(result.get());
    out.palette.clear();
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        out.palette.push_back(GifColorType{c.r, c.g, c.b});
    }
    return std::nullopt;
}

// GIF colour tables must hold a power of two entries, at least two.
int gifTableSize(size_t used) {
    int size = 2;
    while (static_cast<size_t>(size) < used) {
        size *= 2;
    }
    return size;
}

std::optional<QString> writeIndexed(const Quantized& q, int width, int height,
                                    const QByteArray& fileName) {
    const int tableSize = gifTableSize(q.palette.size());
    std::vector<GifColorType> table(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    std::copy(q.palette.begin(), q.palette.end(), table.begin());
    std::unique_ptr<ColorMapObject, GifMapDeleter> map(GifMakeMapObject(tableSize, table.data()));
    if (!map) {
        return QStringLiteral("cannot build GIF colour table");
    }

    int error = 0;
    // giflib's own open creates files that only their owner can read; a picture library
    // installed by one user is read by every player, so the umask decides as for any file.
    const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return gifError("cannot create file", E_GIF_ERR_OPEN_FAILED);
    }
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        ::close(fd);
        return gifError("cannot create file", error);
    }

    auto fail = [&](const char* what) {
        const int systemError = errno;
        const int code = gif->Error;
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        return gifError(what, code, systemError);
    };

    // giflib copies the colour map, so ours can be freed by its deleter.
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) == GIF_ERROR) {
        return fail("cannot write GIF header");
    }
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        return fail("cannot write GIF image descriptor");
    }
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto* src = q.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::copy(src, src + width, line.begin());
        if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) {
            return fail("cannot write GIF pixels");
        }
    }
    errno = 0;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        return gifError("cannot finish GIF file", error, errno);
    }
    return std::nullopt;
}

}  // namespace

QImage flattenOnWhite(const QImage& image) {
    // Straight (non-premultiplied) alpha makes the blend a plain lerp.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            dst[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
        }
    }
    return out;
}

std::optional<QString> writeGif(const QImage& image, const QString& path, Effort effort) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return QStringLiteral("cannot write %1: the image is empty").arg(path);
    }
    if (image.width() > 0xFFFF || image.height() > 0xFFFF) {
        return QStringLiteral("cannot write %1: GIF is limited to 65535 pixels a side").arg(path);
    }

    const QImage rgba = flattenOnWhite(image).convertToFormat(QImage::Format_RGBA8888);
    Quantized q;
    if (auto err = quantize(rgba, effort, q)) {
        return QStringLiteral("cannot write %1: %2").arg(path, *err);
    }

    // Write beside the target and rename over it, so a reader (or a crash)
    // never sees half a GIF and an old file survives a failed rewrite.
    const QString tmpPath = path + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    if (auto err = writeIndexed(q, rgba.width(), rgba.height(), tmpName)) {
        QFile::remove(tmpPath);
        return QStringLiteral("cannot write %1: %2").arg(path, *err);
    }
    // std::rename replaces an existing target atomically on POSIX, which
    // QFile::rename refuses to do.
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmpPath);
        return QStringLiteral("cannot write %1: cannot move the finished file into place")
            .arg(path);
    }
    return std::nullopt;
}

}  // namespace slydra::gif
