#include "library_fixture.h"

#include "gif_bytes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

namespace slydra::pictures::test {

LibraryFixture::LibraryFixture() {
    if (m_dir.isValid()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("images/images"));
    }
}

QString LibraryFixture::tilePath(const QString& prefix, int k) const {
    return tilesFolder() + prefix + QString::number(k).rightJustified(2, QLatin1Char('0')) +
           QStringLiteral(".gif");
}

bool LibraryFixture::writeFile(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool LibraryFixture::writePage(const QString& name) const {
    return writeFile(pagesFolder() + name, QByteArrayLiteral("<html></html>\n"));
}

bool LibraryFixture::writeSet(const QString& prefix, int set) const {
    for (int k = 1; k <= PictureLibrary::kTileCount; ++k) {
        if (!writeFile(tilePath(prefix, k), solidGif(4, 3, tileColour(set, k)))) {
            return false;
        }
    }
    return true;
}

QRgb tileColour(int set, int k) {
    return qRgb(set * 20, k * 8, 0x55);
}

void fillStart(board::ImageList& list, int count) {
    for (int n = 1; n <= count; ++n) {
        list.ListImages.Add(n, std::make_shared<const StartPicture>(n));
    }
}

namespace {

struct Token {
    QChar kind;  // 's', a set letter, or '?'
    int number = 0;
};

Token tokenOf(board::PictureRef picture) {
    if (const auto* start = dynamic_cast<const StartPicture*>(picture)) {
        return {QLatin1Char('s'), start->number()};
    }
    if (const auto* tile = dynamic_cast<const TilePicture*>(picture)) {
        const QRgb c = tile->image().pixel(0, 0);
        if (qBlue(c) == 0x55 && qRed(c) % 20 == 0 && qGreen(c) % 8 == 0) {
            const int set = qRed(c) / 20;
            const int k = qGreen(c) / 8;
            if (set >= 1 && set <= 9 && k >= 1 && k <= PictureLibrary::kTileCount) {
                return {QChar(u'a' + set - 1), k};
            }
        }
    }
    return {QLatin1Char('?'), 0};
}

}  // namespace

QString layout(const board::ImageList& list) {
    QStringList parts;
    int k = 1;
    const int count = list.ListImages.Count();
    while (k <= count) {
        const Token first = tokenOf(list.ListImages(k).Picture);
        int last = first.number;
        int next = k + 1;
        while (first.kind != QLatin1Char('?') && next <= count) {
            const Token t = tokenOf(list.ListImages(next).Picture);
            if (t.kind != first.kind || t.number != last + 1) {
                break;
            }
            last = t.number;
            ++next;
        }
        if (first.kind == QLatin1Char('?')) {
            parts << QStringLiteral("?");
        } else if (last == first.number) {
            parts << first.kind + QString::number(first.number);
        } else {
            parts << first.kind + QString::number(first.number) + QLatin1Char('-') +
                         QString::number(last);
        }
        k = next;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace slydra::pictures::test
