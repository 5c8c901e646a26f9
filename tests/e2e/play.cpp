// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "play.h"

#include "screen.h"

#include <QStringList>

#include <algorithm>

namespace slydra::e2e {

namespace {

// Clicks sent in one xdotool run; the board is checked after each batch, so a slide the game
// got wrong is caught near where it happened.
constexpr std::size_t kClicksPerBatch = 30;
// xdotool waits 100 ms after every click unless told otherwise, which would make a game of a
// few hundred slides take most of a minute; the game copes with clicks as fast as this.
const QString kClickDelayMs = QStringLiteral("10");

}  // namespace

std::optional<QString> playClicks(XSession& x, QPoint client, Tiles dealt,
                                  const std::vector<CellPos>& clicks, const BoardReader& read,
                                  QImage* last) {
    Tiles expected = dealt;
    for (std::size_t from = 0; from < clicks.size(); from += kClicksPerBatch) {
        const std::size_t to = std::min(clicks.size(), from + kClicksPerBatch);
        QStringList words;
        for (std::size_t i = from; i < to; ++i) {
            const QPoint at = cellCentre(client, clicks[i].row, clicks[i].col);
            words << QStringLiteral("mousemove") << QString::number(at.x())
                  << QString::number(at.y()) << QStringLiteral("click") << QStringLiteral("--delay")
                  << kClickDelayMs << QStringLiteral("1");
            if (!slide(expected, clicks[i])) {
                return QStringLiteral("click %1 slides nothing").arg(i + 1);
            }
        }
        if (!x.xdotool(words)) {
            return x.error();
        }
        if (to == clicks.size()) {
            break;
        }
        if (!x.pollScreenshot([&](const QImage& s) { return read(s) == expected; }, 10000, last)) {
            return QStringLiteral("after %1 clicks the board reads %2, expected %3")
                .arg(to)
                .arg(describe(read(*last)), describe(expected));
        }
    }
    return std::nullopt;
}

}  // namespace slydra::e2e
