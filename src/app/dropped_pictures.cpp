// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/dropped_pictures.h"

#include "setmaker/make_set.h"

#include <QMimeData>

#include <algorithm>

namespace slydra::app {

namespace {

// Lines for the player start with a capital and end with a full stop.
QString sentence(QString line) {
    if (!line.isEmpty()) {
        line[0] = line[0].toUpper();
    }
    if (!line.endsWith(QLatin1Char('.'))) {
        line += QLatin1Char('.');
    }
    return line;
}

}  // namespace

bool offersLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

DroppedPictures makeSetsFrom(const QList<QUrl>& urls, const QString& playerFolder,
                             const QString& programFolder) {
    DroppedPictures dropped;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            dropped.refusals.append(
                QStringLiteral("cannot read the picture %1: it is not a file on this computer")
                    .arg(url.toDisplayString()));
            continue;
        }
        const QString path = url.toLocalFile();
        if (playerFolder.isEmpty()) {
            dropped.refusals.append(
                QStringLiteral("cannot make a picture set from %1: there is no folder for your "
                               "own picture sets")
                    .arg(path));
            continue;
        }
        const makeset::MadeFromPicture made =
            makeset::makeSetFromPicture(path, playerFolder, {programFolder});
        if (!made) {
            dropped.refusals.append(made.message);
            continue;
        }
        dropped.madeSets.append(made.name);
        if (!made.warning.isEmpty()) {
            dropped.warnings.append(
                QStringLiteral("the picture set \"%1\" was made from %2, but %3")
                    .arg(made.name, path, made.warning));
        }
    }
    return dropped;
}

QString dropMessage(const DroppedPictures& dropped) {
    QStringList lines;
    for (const QString& line : dropped.refusals + dropped.warnings) {
        lines.append(sentence(line));
    }
    if (dropped.refusals.isEmpty()) {
        return lines.join(QLatin1Char('\n'));
    }
    lines.append(dropped.madeSets.isEmpty()
                     ? QStringLiteral("No picture set was made; the current picture stays in play.")
                     : QStringLiteral("The picture set \"%1\" is now in play.")
                           .arg(makeset::pageFileName(dropped.madeSets.front())));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace slydra::app
