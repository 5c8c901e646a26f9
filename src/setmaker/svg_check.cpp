// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/svg_check.h"

#include "pictures/picture_library.h"
#include "setmaker/jpeg_check.h"
#include "setmaker/make_set.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

#include <zlib.h>

#include <optional>

namespace slydra::makeset {

namespace {

// The reference as it can stand in a one-line message.
QString shown(QStringView reference) {
    // A reference of 61 characters or more is cut to 60 and gets "...", so a long one adds at most
    // 63 characters here before shownName sees it.
    constexpr qsizetype kShown = 60;
    const QString cut = reference.size() > kShown
                            ? reference.left(kShown).toString() + QStringLiteral("...")
                            : reference.toString();
    return pictures::PictureLibrary::shownName(cut);
}

QString outside(QStringView reference) {
    return QStringLiteral(
               "it is an SVG drawing that refers to \"%1\" outside itself; only "
               "drawings that hold all they show can be read")
        .arg(shown(reference));
}

// Tells a packed drawing by the two bytes that open every gzip stream, not by a file name, which
// checkSvg never gets.
bool packed(const QByteArray& bytes) {
    return bytes.startsWith("\x1f\x8b");
}

// The first member of a gzip stream, unpacked, or why it cannot be.
std::optional<QByteArray> unpacked(const QByteArray& bytes, QString* why) {
    // Zeroed, because inflateInit2 reads the allocator fields, and null there selects zlib's own
    // allocator.
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *why = QStringLiteral("there is not enough memory to unpack it");
        return std::nullopt;
    }
    // The cast only suits zlib's non-const field; inflate reads the input and does not write to
    // it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray text;
    int status = Z_OK;
    while (status == Z_OK) {
        constexpr qsizetype kChunk = 64 * 1024;
        // Tested before each chunk rather than after, so the text can pass the limit by less than
        // one chunk. A stream that ends within that last chunk leaves the loop normally, and the
        // size test in checkSvg refuses it.
        if (text.size() >= kMaxSvgBytes) {
            *why = QStringLiteral("it is a packed SVG drawing that unpacks to more than %1 MB")
                       .arg(kMaxSvgBytes / (1024 * 1024));
            inflateEnd(&stream);
            return std::nullopt;
        }
        const qsizetype at = text.size();
        text.resize(at + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + at);
        stream.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // Drops the part of the chunk that inflate left unfilled: with 1000 bytes still available,
        // 65536 - 1000 = 64536 bytes are kept.
        text.resize(at + kChunk - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // the data ended before the stream did
        }
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END means the whole member was read and its checksum agreed; running out of
    // input and corrupt data both end up here.
    if (status != Z_STREAM_END) {
        *why = QStringLiteral("it is a packed SVG drawing whose data is cut short or damaged");
        return std::nullopt;
    }
    return text;
}

// What a drawing carries along: pictures in data: URIs, which Qt decodes wherever it finds
// "base64," in them.
class Carried {
public:
    // Gives the reason to refuse the drawing, or nothing if this URI may stay. Data that no image
    // reader recognises passes too, as it adds no picture.
    std::optional<QString> add(QStringView uri) {
        const qsizetype base64 = uri.lastIndexOf(QLatin1String("base64,"));
        if (base64 < 0) {
            return std::nullopt;  // Qt draws nothing for it
        }
        // The 7 is the length of "base64,". Decoding skips characters outside the base64 alphabet,
        // so line breaks within the data do no harm.
        QByteArray data = QByteArray::fromBase64(uri.mid(base64 + 7).toLatin1());
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead()) {
            return std::nullopt;
        }
        // No format was set on the reader, so this is the one found from the data, whatever type
        // the URI claims. The prefix test covers "svgz" as well as "svg".
        if (reader.format().startsWith("svg")) {
            return QStringLiteral(
                "it is an SVG drawing that carries another SVG drawing inside "
                "it, which cannot be checked");
        }
        // FF DA is the JPEG marker that starts a scan, so the scans are counted without decoding
        // the picture.
        if (reader.format() == "jpeg" && data.count("\xFF\xDA") > kMaxJpegScans) {
            return QStringLiteral(
                       "it is an SVG drawing that carries a JPEG picture in more "
                       "than %1 scans, damaged or made to stall its reader")
                .arg(kMaxJpegScans);
        }
        const QSize size = reader.size();
        // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than an int holds.
        m_pixels += size.isValid() ? qint64(size.width()) * size.height() : 0;
        if (m_pixels > kMaxPicturePixels) {
            return QStringLiteral(
                       "the pictures it carries declare more than the %1 megapixels "
                       "a picture may have")
                .arg(kMaxPicturePixels / 1'000'000);
        }
        return std::nullopt;
    }

private:
    // The sum over all pictures added so far, so many small ones count like one large one. It
    // holds for a whole drawing because checkDocument passes the same object to every checkHref
    // call.
    qint64 m_pixels = 0;
};

// Every url(...) in a style must name a part of this drawing.
std::optional<QString> checkUrls(QStringView text) {
    // Runs on attribute values as well as style text, so "@import" in any attribute other than an
    // href refuses the drawing too.
    if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
        return QStringLiteral(
            "it is an SVG drawing whose style imports another; only drawings that hold all "
            "they show can be read");
    }
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        qsizetype i = at + 4;
        while (i < text.size() && (text[i].isSpace() || text[i] == u'"' || text[i] == u'\'')) {
            ++i;
        }
        // After leading spaces and quotes, only '#' is accepted: url("#sky") passes, while
        // url('a.png') is refused and reported as a.png' with its closing quote. Without a ')' the
        // rest of the text is reported.
        if (i >= text.size() || text[i] != u'#') {
            const qsizetype close = text.indexOf(u')', i);
            return outside(text.mid(i, close < 0 ? -1 : close - i));
        }
    }
    return std::nullopt;
}

// "xlink:href" gives "href". Without a colon lastIndexOf returns -1, so mid(0) keeps the whole
// name.
QStringView localName(QStringView qualified) {
    return qualified.mid(qualified.lastIndexOf(u':') + 1);
}

// An `<image>` draws what its href names; Qt takes anything but a data: URI for a file name.
// Elsewhere an href names a part of this drawing, or, on a link, a page nobody opens.
std::optional<QString> checkHref(QStringView element, QStringView href, Carried& carried) {
    // Comes before the element is looked at, so carried data is checked and counted on every
    // element, links included.
    if (href.startsWith(QLatin1String("data:"))) {
        return carried.add(href);
    }
    if (element == QLatin1String("a") ||
        (href.startsWith(u'#') && element != QLatin1String("image"))) {
        return std::nullopt;
    }
    return outside(href);
}

// Walks the document once and returns the first refusal met, so one found before a syntax error is
// reported instead of the damage.
std::optional<QString> checkDocument(const QByteArray& document) {
    QXmlStreamReader xml(document);
    // As Qt's SVG reader does: drawings that use a prefix they never declare are common.
    xml.setNamespaceProcessing(false);
    Carried carried;
    // A depth rather than a flag: text counts as style until every open style element has been
    // closed.
    int inStyle = 0;
    while (!xml.atEnd()) {
        std::optional<QString> refusal;
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QStringView element = localName(xml.qualifiedName());
                inStyle += element == QLatin1String("style") ? 1 : 0;
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (localName(attribute.qualifiedName()) == QLatin1String("href")) {
                        refusal = checkHref(element, attribute.value(), carried);
                    } else {
                        refusal = checkUrls(attribute.value());
                    }
                    if (refusal) {
                        // Leaves only the attribute loop; the test after the switch returns the
                        // refusal, before a later attribute can overwrite it.
                        break;
                    }
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                inStyle -= localName(xml.qualifiedName()) == QLatin1String("style") ? 1 : 0;
                break;
            // CDATA sections arrive as this token as well, so styles wrapped in them are checked
            // too.
            case QXmlStreamReader::Characters:
                if (inStyle > 0) {
                    refusal = checkUrls(xml.text());
                }
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (xml.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
                    refusal = QStringLiteral(
                        "it is an SVG drawing styled by another file; only drawings that hold "
                        "all they show can be read");
                }
                break;
            case QXmlStreamReader::DTD:
                for (const QXmlStreamEntityDeclaration& entity : xml.entityDeclarations()) {
                    // Only an entity declared with a system identifier has its content elsewhere;
                    // one with its text written in the DTD has none.
                    if (!entity.systemId().isEmpty()) {
                        refusal = outside(entity.systemId());
                        break;
                    }
                }
                break;
            default:
                break;
        }
        if (refusal) {
            return refusal;
        }
    }
    // A syntax error also makes atEnd() true, so the loop ends the same way for damaged and
    // complete documents and only this test tells them apart.
    if (xml.hasError()) {
        return QStringLiteral("it is a damaged SVG drawing (%1, line %2)")
            .arg(xml.errorString().toLower())
            .arg(xml.lineNumber());
    }
    return std::nullopt;
}

}  // namespace

SvgCheck checkSvg(const QByteArray& bytes) {
    QByteArray document = bytes;
    if (packed(bytes)) {
        QString why;
        std::optional<QByteArray> text = unpacked(bytes, &why);
        if (!text) {
            return {QByteArray(), why};
        }
        document = std::move(*text);
    }
    // Applies to plain and unpacked text alike, and comes before the parser so that it never works
    // through an oversized document.
    if (document.size() > kMaxSvgBytes) {
        return {QByteArray(), QStringLiteral("it is an SVG drawing of more than %1 MB")
                                  .arg(kMaxSvgBytes / (1024 * 1024))};
    }
    if (auto refusal = checkDocument(document)) {
        return {QByteArray(), *refusal};
    }
    // The empty refusal is what makes the result true; each refusal above returns an empty
    // document instead.
    return {std::move(document), QString()};
}

}  // namespace slydra::makeset
