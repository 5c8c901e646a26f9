// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "setmaker/make_set.h"
#include "setmaker/set_files.h"

#include "pictures/picture_library.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace slydra::makeset {

namespace {

using pictures::PictureLibrary;

bool allowedInName(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'_';
}

// A character as the user can recognise it in a one-line message, even when it is a control
// character or a space that would vanish in the output.
QString describeCharacter(QChar c) {
    if (c == QLatin1Char(' ')) {
        return QStringLiteral("a space");
    }
    if (c == QLatin1Char('\n')) {
        return QStringLiteral("a line break");
    }
    if (c == QLatin1Char('\t')) {
        return QStringLiteral("a tab");
    }
    if (c.isPrint() && !c.isSpace()) {
        return QStringLiteral("'%1'").arg(c);
    }
    return QStringLiteral("U+") + QString::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
}

}  // namespace

// lstat(), so a dangling symlink counts as present: it occupies the name all the same.
std::optional<mode_t> entryMode(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode;
}

bool present(const QString& path) {
    return entryMode(path).has_value();
}

// The tiles of one set, the 70-pixel ones and those for screens of twice the density.
QStringList tileFiles(const QString& name) {
    QStringList files;
    for (int k = 1; k <= kTileCount; ++k) {
        files.append(tileFileName(name, k));
        files.append(tileFileName2x(name, k));
    }
    return files;
}

// All files of one set, page first.
QStringList setFiles(const QString& name) {
    return QStringList{pageFileName(name)} + tileFiles(name);
}

QString validNameFrom(const QString& baseName) {
    QString name;
    // By code point, so a character outside the BMP becomes one '-', not two.
    for (const char32_t c : baseName.toUcs4()) {
        const bool allowed = c < 0x80 && allowedInName(QChar(char16_t(c)));
        name += allowed ? QChar(char16_t(c)) : QLatin1Char('-');
        if (name.size() == kMaxNameLength) {
            break;
        }
    }
    return name.isEmpty() ? QStringLiteral("picture") : name;
}

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The set a tile's file name belongs to, NAME in NAME_NN.gif or NAME_NN@2x.gif, or nothing.
std::optional<QString> setOfTile(QString file) {
    if (!file.endsWith(QStringLiteral(".gif"))) {
        return std::nullopt;
    }
    file.chop(4);
    if (file.endsWith(QStringLiteral("@2x"))) {
        file.chop(3);
    }
    if (file.size() < 4 || file[file.size() - 3] != u'_') {
        return std::nullopt;
    }
    bool number = false;
    const int k = file.right(2).toInt(&number);
    if (!number || !file[file.size() - 1].isDigit() || !file[file.size() - 2].isDigit() || k < 1 ||
        k > kTileCount) {
        return std::nullopt;
    }
    return file.chopped(3);
}

// Every name a set in these libraries uses, read from one listing of each folder: the prefix
// of each page the game lists, any entry named as a page is, and any named as a set's tile is.
QSet<QString> namesInUse(const QStringList& libraryDirs) {
    QSet<QString> used;
    for (const QString& dir : libraryDirs) {
        const PictureLibrary library(dir);
        for (const QString& page : library.ListPictureSets()) {
            used.insert(PictureLibrary::prefixFor(page).chopped(1));
        }
        for (const QString& entry : entriesOf(library.pagesFolder())) {
            if (entry.endsWith(QStringLiteral(".html"))) {
                used.insert(entry.chopped(5));
            }
        }
        for (const QString& entry : entriesOf(library.tilesFolder())) {
            if (const auto set = setOfTile(entry)) {
                used.insert(*set);
            }
        }
    }
    return used;
}

}  // namespace

QString freeSetName(const QString& name, const QStringList& libraryDirs) {
    const QSet<QString> used = namesInUse(libraryDirs);
    if (!used.contains(name)) {
        return name;
    }
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const QString candidate = name.left(kMaxNameLength - suffix.size()) + suffix;
        if (!used.contains(candidate)) {
            return candidate;
        }
    }
}

std::optional<QString> validateName(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("the name of the picture set is empty");
    }
    if (name.size() > kMaxNameLength) {
        // One arg() for all, so a "%1" in the name stays as it was typed.
        return QStringLiteral("the name \"%1\" is %2 characters long, more than the %3 allowed")
            .arg(PictureLibrary::shownName(name), QString::number(name.size()),
                 QString::number(kMaxNameLength));
    }
    const auto bad = std::find_if_not(name.begin(), name.end(), allowedInName);
    if (bad != name.end()) {
        return QStringLiteral(
                   "the name \"%1\" contains %2; only the letters A-Z and a-z, the digits 0-9, "
                   "'-' and '_' are allowed")
            .arg(PictureLibrary::shownName(name), describeCharacter(*bad));
    }
    return std::nullopt;
}

QString pageFileName(const QString& name) {
    return name + QStringLiteral(".html");
}

QString tileFileName(const QString& name, int k) {
    return name + QStringLiteral("_%1.gif").arg(k, 2, 10, QLatin1Char('0'));
}

QString tileFileName2x(const QString& name, int k) {
    return name + QStringLiteral("_%1@2x.gif").arg(k, 2, 10, QLatin1Char('0'));
}

QByteArray pageHtml(const QString& name) {
    // validateName keeps the name to characters that need no escaping in HTML or in a URL.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n"
                       "<html lang=\"en\">\n"
                       "<head>\n"
                       "<meta charset=\"utf-8\">\n"
                       "<title>%1</title>\n"
                       "<style>\n"
                       "table { border-collapse: collapse; border-spacing: 0; }\n"
                       "td { padding: 0; }\n"
                       "img { display: block; }\n"
                       "</style>\n"
                       "</head>\n"
                       "<body>\n"
                       "<table>\n")
                       .arg(name);
    for (int row = 0; row < kTilesPerSide; ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 0; col < kTilesPerSide; ++col) {
            const int k = row * kTilesPerSide + col + 1;
            html += QStringLiteral(
                        "<td><img src=\"images/%1\" srcset=\"images/%2 2x\" "
                        "width=\"%3\" height=\"%3\" alt=\"%4 %5\"></td>")
                        .arg(tileFileName(name, k), tileFileName2x(name, k),
                             QString::number(kTileSide), name, QString::number(k));
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

}  // namespace slydra::makeset
