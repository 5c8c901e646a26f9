// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "staging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace slydra::e2e {

QString stageProgram(const QString& folder) {
    const QString copy = folder + QStringLiteral("/slydra");
    if (!QFile::copy(QStringLiteral(SLYDRA_PROGRAM), copy) ||
        !QFile::copy(QStringLiteral(SLYDRA_MAKESET), folder + QStringLiteral("/slydra-makeset"))) {
        return QString();
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) {
        return false;
    }
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                return false;
            }
        } else if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

QString shippedImages() {
    return QStringLiteral(SLYDRA_SHIPPED_IMAGES);
}

}  // namespace slydra::e2e
