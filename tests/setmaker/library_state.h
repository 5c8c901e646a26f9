// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace slydra::test {

// Everything under a folder, by relative path: a file's bytes, a folder's or a link's kind and
// target. Two equal states mean nothing in the folder was added, removed or changed.
using FolderState = QMap<QString, QByteArray>;

inline FolderState folderState(const QString& folder) {
    FolderState state;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = root.relativeFilePath(path);
        if (info.isSymLink()) {
            state.insert(key, "link -> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            state.insert(key, "folder");
        } else {
            QFile file(path);
            state.insert(key, file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable");
        }
    }
    return state;
}

}  // namespace slydra::test
