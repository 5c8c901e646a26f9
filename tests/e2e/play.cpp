// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "play.h"

#include "screen.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace slydra::e2e {

namespace {

// Clicks sent in one xdotool run; the board is checked after each batch, so a slide the game
// got wrong is caught near where it happened.
constexpr std::size_t kClicksPerBatch = 30;
// xdotool waits 100 ms after every click unless told otherwise, which would make a game of a
// few hundred slides take most of a minute; the game copes with clicks as fast as this.
const QString kClickDelayMs = QStringLiteral("10");

// The xdotool words that make one slide of the tile at `clicked` on the board `before`.
using MoveWords = std::function<QStringList(const Tiles& before, CellPos clicked)>;

std::optional<QString> playMoves(XSession& x, Tiles dealt, const std::vector<CellPos>& clicks,
                                 const BoardReader& read, QImage* last, const MoveWords& wordsFor) {
    Tiles expected = dealt;
    for (std::size_t from = 0; from < clicks.size(); from += kClicksPerBatch) {
        const std::size_t to = std::min(clicks.size(), from + kClicksPerBatch);
        QStringList words;
        for (std::size_t i = from; i < to; ++i) {
            words << wordsFor(expected, clicks[i]);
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
            return QStringLiteral("after %1 moves the board reads %2, expected %3")
                .arg(to)
                .arg(describe(read(*last)), describe(expected));
        }
    }
    return std::nullopt;
}

// The arrow key that slides the tile at `clicked` into the blank beside it.
QString arrowFor(const Tiles& board, CellPos clicked) {
    const auto blank = std::size_t(std::find(board.begin(), board.end(), kBlank) - board.begin());
    const int row = int(blank) / kSide;
    const int col = int(blank) % kSide;
    if (clicked.row == row) {
        return clicked.col > col ? QStringLiteral("Left") : QStringLiteral("Right");
    }
    return clicked.row > row ? QStringLiteral("Up") : QStringLiteral("Down");
}

}  // namespace

std::optional<QString> playClicks(XSession& x, QPoint client, Tiles dealt,
                                  const std::vector<CellPos>& clicks, const BoardReader& read,
                                  QImage* last) {
    return playMoves(x, dealt, clicks, read, last, [client](const Tiles&, CellPos clicked) {
        const QPoint at = cellCentre(client, clicked.row, clicked.col);
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()),
                           QString::number(at.y()),     QStringLiteral("click"),
                           QStringLiteral("--delay"),   kClickDelayMs,
                           QStringLiteral("1")};
    });
}

std::optional<QString> playKeys(XSession& x, Tiles dealt, const std::vector<CellPos>& clicks,
                                const BoardReader& read, QImage* last) {
    return playMoves(x, dealt, clicks, read, last, [](const Tiles& before, CellPos clicked) {
        return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), kClickDelayMs,
                           arrowFor(before, clicked)};
    });
}

}  // namespace slydra::e2e
