// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "staging.h"

#include "board_solver.h"
#include "support/fixture_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace slydra::e2e {

QString stageProgram(const QString& folder) {
    const QString copy = folder + QStringLiteral("/slydra");
    // QFile::copy never overwrites, so `folder` must exist and hold neither program yet; staging
    // twice into one folder fails here.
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
    // Listing directories as well as files lets empty subfolders reach the copy.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path below `from` is kept: with `from` /a/images, /a/images/images/x.gif lands in
        // `to`/images/x.gif.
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

QString stageShippedGame(const QString& folder) {
    const QString program = stageProgram(folder);
    if (program.isEmpty() || !copyTree(shippedImages(), folder + QStringLiteral("/images"))) {
        return QString();
    }
    return program;
}

QString stageFlatBirdGame(const QString& folder, int set) {
    const QString program = stageProgram(folder);
    if (program.isEmpty()) {
        return QString();
    }
    slydra::test::FixtureLibrary(folder).addSet(QStringLiteral("bird"), set);
    // addSet's outcome is read from the test's own state, so a failure recorded earlier in the
    // same test also gives an empty string here.
    return QTest::currentTestFailed() ? QString() : program;
}

std::vector<QColor> flatTileColours(int set) {
    std::vector<QColor> colours;
    // Tile k lands at index k - 1, the order readFlatBoard turns back into tile numbers; tile 25,
    // the blank's, is included.
    for (int k = 1; k <= kCells; ++k) {
        colours.push_back(slydra::test::FixtureLibrary::tileColor(set, k));
    }
    return colours;
}

}  // namespace slydra::e2e
