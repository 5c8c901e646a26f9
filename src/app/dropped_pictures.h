// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace slydra::app {

// Whether a drag carries anything the window could make a set from: a file on this computer.
bool offersLocalFiles(const QMimeData* data);

// What came of the pictures dropped on the window.
struct DroppedPictures {
    QStringList madeSets;  // the names of the sets made, in the order the files came
    QStringList refusals;  // for each file that became no set, a line naming it and saying why
    QStringList warnings;  // for each set made whose tiles look alike, a line saying so
};

// Makes a set in the player's library `playerFolder` from each of `urls` that is a picture file
// on this computer, each named after its file and never under a name that the program's library
// `programFolder` already lists.
DroppedPictures makeSetsFrom(const QList<QUrl>& urls, const QString& playerFolder,
                             const QString& programFolder);

// The one message for the player about a drop, or an empty text when there is nothing to say.
QString dropMessage(const DroppedPictures& dropped);

}  // namespace slydra::app
