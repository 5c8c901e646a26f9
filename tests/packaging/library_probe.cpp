// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Started from inside an installed tree, through the same kind of link as the game, it asks the
// picture library what the game would find beside its program file, and loads every set it
// lists. Exits non-zero when the library is empty or any listed set does not load whole.

#include "board/image_list.h"
#include "pictures/picture_library.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const slydra::pictures::PictureLibrary library(
        slydra::pictures::PictureLibrary::programFolder());
    out << "folder " << library.folder() << Qt::endl;
    const QStringList sets = library.ListPictureSets();
    int failures = 0;
    for (const QString& entry : sets) {
        slydra::board::ImageList list;
        const auto failure =
            library.loadWholeSet(list, slydra::pictures::PictureLibrary::prefixFor(entry));
        if (failure) {
            out << "set " << entry << " FAILS: tile " << failure->fileName << ' ' << failure->reason
                << Qt::endl;
            ++failures;
        } else {
            out << "set " << entry << " loads " << list.ListImages.Count() << " tiles" << Qt::endl;
        }
    }
    return sets.isEmpty() || failures > 0 ? 1 : 0;
}
