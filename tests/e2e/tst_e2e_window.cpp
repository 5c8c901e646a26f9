// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "staging.h"
#include "x_session.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace slydra::e2e;

namespace {

constexpr QSize kScreen{1024, 768};
constexpr QSize kClientSize{398, 413};

// Client-area strips that nothing but the window's grey covers: left and right of the board
// (the right one takes in the grid's own unused pixels) and the band between the board and the
// controls below it.
const QRect kGreyStrips[] = {
    QRect(0, 40, kBoardOrigin.x(), 320),
    QRect(kBoardOrigin.x() + kSide * kCellPitch, 40, 35, 320),
    QRect(0, kBoardOrigin.y() + kSide * kCellPitch, kClientSize.width(), 12),
};

// Pixels in `area` of `shot` that are not `colour`, with the first one for the message.
int countOther(const QImage& shot, const QRect& area, const QColor& colour, QPoint* first) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixel(x, y) != colour.rgb()) {
                if (count++ == 0) {
                    *first = QPoint(x, y);
                }
            }
        }
    }
    return count;
}

// The one colour of a band `width` pixels wide, `from` pixels inside the edge of `cell`; nullopt
// where the band has more than one.
std::optional<QRgb> bandColour(const QImage& cell, int from, int width) {
    const QRect outside = cell.rect().adjusted(from, from, -from, -from);
    const QRect inside = outside.adjusted(width, width, -width, -width);
    const QRgb first = cell.pixel(outside.topLeft());
    for (int y = outside.top(); y <= outside.bottom(); ++y) {
        for (int x = outside.left(); x <= outside.right(); ++x) {
            if (!inside.contains(x, y) && cell.pixel(x, y) != first) {
                return std::nullopt;
            }
        }
    }
    return first;
}

}  // namespace

// The program started as a player starts it, with the library it ships with.
class TstE2eWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        const QString program = stageShippedGame(m_folder.path());
        QVERIFY(!program.isEmpty());
        m_tiles = cellPictures(m_folder.filePath(QStringLiteral("images/images")),
                               QStringLiteral("bird"));

        const auto game = m_x.startGameWindow(program);
        QVERIFY2(game, qPrintable(m_x.error()));
        m_window = game->id;
        m_client = game->client;

        // The first frames may come before the board is painted.
        QImage last;
        const auto shot = pollAndSaveShot(
            m_x,
            [&](const QImage& s) {
                return isArrangement(readBoard(s, m_client.topLeft(), m_tiles));
            },
            m_client, QStringLiteral("window"), last);
        QVERIFY2(shot, qPrintable(QStringLiteral("the board shows ") +
                                  describe(readBoard(last, m_client.topLeft(), m_tiles))));
        m_shot = *shot;
    }

    void cleanupTestCase() { logGameOutputOnFailure(m_x); }

    void titleIsExactlyForm1() {
        const auto names = m_x.titles(m_window);
        QVERIFY2(names, qPrintable(m_x.error()));
        QCOMPARE(names->first, QStringLiteral("Form1"));
        QCOMPARE(names->second, QStringLiteral("Form1"));
    }

    void clientAreaHasItsSizeAndIsCentred() {
        QCOMPARE(m_client.size(), kClientSize);
        const QPoint centred((kScreen.width() - kClientSize.width()) / 2,
                             (kScreen.height() - kClientSize.height()) / 2);
        QVERIFY2((m_client.topLeft() - centred).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("client area at %1,%2, centred would be %3,%4")
                                .arg(m_client.x())
                                .arg(m_client.y())
                                .arg(centred.x())
                                .arg(centred.y())));
    }

    void sizeIsFixed() {
        // A fixed size shows to the window manager as equal smallest and largest sizes.
        const auto hints = m_x.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), m_window,
                                                              QStringLiteral("WM_NORMAL_HINTS")});
        QVERIFY2(hints, qPrintable(m_x.error()));
        const QString text = QString::fromLatin1(*hints);
        QVERIFY2(text.contains(QLatin1String("minimum size: 398 by 413")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("maximum size: 398 by 413")), qPrintable(text));
    }

    // Window managers that look only at the Motif hints learn there that the window has no
    // maximise, neither as a button nor as an action, but keeps its title, close and minimise.
    void noMaximiseIsOffered() {
        const auto out = m_x.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), m_window,
                                                            QStringLiteral("_MOTIF_WM_HINTS")});
        QVERIFY2(out, qPrintable(m_x.error()));
        // _MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, input mode, status
        const QString text = QString::fromLatin1(*out).section(QLatin1Char('='), 1).trimmed();
        const QStringList fields = text.split(QStringLiteral(", "));
        QVERIFY2(fields.size() == 5, qPrintable(text));
        bool ok = true;
        const uint flags = fields[0].toUInt(&ok, 16);
        const uint functions = fields[1].toUInt(nullptr, 16);
        const uint decorations = fields[2].toUInt(nullptr, 16);
        QVERIFY2(ok && (flags & 3) == 3, qPrintable(text));
        constexpr uint kAll = 0x01;
        constexpr uint kFunctionMinimise = 0x08;
        constexpr uint kFunctionMaximise = 0x10;
        constexpr uint kFunctionClose = 0x20;
        constexpr uint kDecorationTitle = 0x08;
        constexpr uint kDecorationMaximise = 0x40;
        QVERIFY2(!(functions & kAll) && !(decorations & kAll), qPrintable(text));
        QVERIFY2(!(functions & kFunctionMaximise), qPrintable(text));
        QVERIFY2(!(decorations & kDecorationMaximise), qPrintable(text));
        QVERIFY2(functions & kFunctionClose && functions & kFunctionMinimise, qPrintable(text));
        QVERIFY2(decorations & kDecorationTitle, qPrintable(text));
    }

    // Each cell shows one bird tile, every tile once, so no picture is missing, doubled or cut
    // from the wrong place; a cell left grey would match none.
    void boardShowsTwentyFivePictures() {
        const Tiles board = readBoard(m_shot, m_client.topLeft(), m_tiles);
        QVERIFY2(isArrangement(board), qPrintable(describe(board)));
        QVERIFY2(board != solvedTiles(), "the board was dealt solved");
        for (int a = 0; a < kCells; ++a) {
            const QImage cell = m_shot.copy(cellOnScreen(m_client.topLeft(), a / kSide, a % kSide));
            QPoint first;
            const int notGrey = countOther(cell, cell.rect(), kOutsideGrey, &first);
            QVERIFY2(notGrey > cell.width() * cell.height() / 2,
                     qPrintable(QStringLiteral("cell %1 is mostly grey").arg(a)));
            for (int b = a + 1; b < kCells; ++b) {
                const QImage other =
                    m_shot.copy(cellOnScreen(m_client.topLeft(), b / kSide, b % kSide));
                QVERIFY2(meanDifference(cell, other) > 1.0,
                         qPrintable(QStringLiteral("cells %1 and %2 look the same").arg(a).arg(b)));
            }
        }
    }

    // The blank shows the picture's bottom-right piece like any tile; it is the one cell with a
    // mark, a black line two pixels wide just inside its edge and a white one inside that.
    void onlyTheBlankIsFramed() {
        const Tiles board = readBoard(m_shot, m_client.topLeft(), m_tiles);
        const auto cell = [&](int a) {
            return m_shot.copy(cellOnScreen(m_client.topLeft(), a / kSide, a % kSide));
        };
        const auto framed = [&](int a) {
            return bandColour(cell(a), 0, 2) == qRgb(0, 0, 0) &&
                   bandColour(cell(a), 2, 2) == qRgb(255, 255, 255);
        };
        const auto blank = std::find(board.begin(), board.end(), kBlank) - board.begin();
        QVERIFY2(blank < kCells, qPrintable(describe(board)));
        QVERIFY2(framed(int(blank)), "the blank has no frame");
        for (int a = 0; a < kCells; ++a) {
            if (a != blank) {
                QVERIFY2(!framed(a), qPrintable(QStringLiteral("cell %1 is framed too").arg(a)));
            }
        }
    }

    void gridLinesSeparateTheCells() {
        const QPoint board = m_client.topLeft() + kBoardOrigin;
        const int span = kSide * kCellPitch;
        for (int i = 0; i < kSide; ++i) {
            const int line = i * kCellPitch + kCellPicture;
            const QRect areas[] = {QRect(board.x() + line, board.y(), 1, span),
                                   QRect(board.x(), board.y() + line, span, 1)};
            for (const QRect& area : areas) {
                QPoint first;
                const int other = countOther(m_shot, area, kGridLine, &first);
                QVERIFY2(other == 0,
                         qPrintable(QStringLiteral("%1 grid line pixels are not C0C0C0, first at "
                                                   "client %2,%3")
                                        .arg(other)
                                        .arg(first.x() - m_client.x())
                                        .arg(first.y() - m_client.y())));
            }
        }
    }

    void greyAroundTheBoard() {
        for (const QRect& strip : kGreyStrips) {
            QPoint first;
            const int other =
                countOther(m_shot, strip.translated(m_client.topLeft()), kOutsideGrey, &first);
            QVERIFY2(other == 0,
                     qPrintable(QStringLiteral("%1 pixels are not 808080, first at client %2,%3")
                                    .arg(other)
                                    .arg(first.x() - m_client.x())
                                    .arg(first.y() - m_client.y())));
        }
    }

private:
    QTemporaryDir m_folder;
    XSession m_x;
    std::vector<QImage> m_tiles;
    QString m_window;
    QRect m_client;
    QImage m_shot;
};

QTEST_GUILESS_MAIN(TstE2eWindow)
#include "tst_e2e_window.moc"
