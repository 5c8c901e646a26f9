// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "play.h"
#include "screen.h"
#include "staging.h"
#include "support/fixture_library.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace slydra::e2e;

namespace {

constexpr QSize kClientSize{398, 413};
// The compositor's output, a window on the X server's 1024 x 768 screen that leaves the pointer
// room to leave it.
constexpr QSize kScreen{1000, 740};
const QString kSocket = QStringLiteral("slydra-e2e");
constexpr int kBirdSet = 1;
constexpr int kElephantSet = 2;

// Qt's own title bar on Wayland: 30 pixels high over the client area, 3 pixels of frame at the
// sides, and the maximise button's middle 40 pixels left of the frame's right edge.
constexpr int kTitleBar = 30;
constexpr int kFrame = 3;
constexpr int kMaximiseFromRight = 40;
// The desktop's window colour, in which Qt draws its title bars and the message box.
const QColor kWindowColour{0xEF, 0xEF, 0xEF};

QString number(int value) {
    return QString::number(value);
}

bool allOf(const QImage& shot, const QRect& area, QRgb colour) {
    if (!shot.rect().contains(area)) {
        return false;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

// The game's client area on the screen. Its top left corner is that of the grey strip left of
// the board, the first grid line stands where the layout puts it, and the area reaches as far
// right and down as the grey beside and below the board does: at the window's own size or at
// whatever size the compositor gave it.
std::optional<QRect> findClient(const QImage& shot) {
    const QRgb grey = kOutsideGrey.rgb();
    const QSize strip(kBoardOrigin.x(), kBoardOrigin.y() + kBoardSide);
    // A fullscreen window has no frame: its corner is the screen's.
    for (int y = 0; y + strip.height() < shot.height(); ++y) {
        for (int x = 0; x + kClientSize.width() <= shot.width(); ++x) {
            if (shot.pixel(x, y) != grey || (x > 0 && shot.pixel(x - 1, y) == grey) ||
                (y > 0 && shot.pixel(x, y - 1) == grey) ||
                !allOf(shot, QRect(QPoint(x, y), strip), grey) ||
                !allOf(shot,
                       QRect(x + kBoardOrigin.x() + kCellPicture, y + kBoardOrigin.y(), 1,
                             kBoardSide - 6),
                       kGridLine.rgb())) {
                continue;
            }
            int right = x + kBoardOrigin.x() + kBoardSide;
            const int besideBoard = y + kBoardOrigin.y() + kBoardSide / 2;
            while (right + 1 < shot.width() && shot.pixel(right + 1, besideBoard) == grey) {
                ++right;
            }
            int bottom = y;
            while (bottom + 1 < shot.height() && shot.pixel(x + 3, bottom + 1) == grey) {
                ++bottom;
            }
            return QRect(QPoint(x, y), QPoint(right, bottom));
        }
    }
    return std::nullopt;
}

// A cell next to the blank, and the board after a click on it.
CellPos neighbourOfBlank(const Tiles& tiles) {
    for (int a = 0; a < kCells; ++a) {
        if (tiles[std::size_t(a)] == kBlank) {
            const int row = a / kSide;
            const int col = a % kSide;
            return row > 0 ? CellPos{row - 1, col} : CellPos{row + 1, col};
        }
    }
    return {};
}

}  // namespace

// The game under a Wayland compositor, weston, nested in a virtual X server so that xdotool's
// clicks and keys reach it as a player's would. It plays a whole game on a fixture library of
// flat-colour tiles, and lives through everything the compositor and Qt's own title bar offer
// its fixed-size window: maximise, fullscreen and back.
class TstE2eWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid() && m_runtime.isValid() && m_home.isValid());
        const QString program = stageProgram(m_folder.path());
        QVERIFY(!program.isEmpty());
        slydra::test::FixtureLibrary library(m_folder.path());
        library.addSet(QStringLiteral("bird"), kBirdSet);
        library.addSet(QStringLiteral("elephant"), kElephantSet);
        if (QTest::currentTestFailed()) {
            return;
        }
        for (int k = 1; k <= kCells; ++k) {
            m_bird.push_back(slydra::test::FixtureLibrary::tileColor(kBirdSet, k));
            m_elephant.push_back(slydra::test::FixtureLibrary::tileColor(kElephantSet, k));
        }

        QVERIFY2(m_x.startServer(), qPrintable(m_x.error()));
        const auto wayland = [this](QProcessEnvironment& env) {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
            env.insert(QStringLiteral("HOME"), m_home.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
            env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        };
        QVERIFY2(
            m_x.startHelper(QStringLiteral("weston"),
                            {QStringLiteral("--backend=x11-backend.so"),
                             QStringLiteral("--width=%1").arg(kScreen.width()),
                             QStringLiteral("--height=%1").arg(kScreen.height()),
                             QStringLiteral("--socket=") + kSocket, QStringLiteral("--idle-time=0"),
                             QStringLiteral("--no-config"), QStringLiteral("--use-pixman")},
                            wayland),
            qPrintable(m_x.error()));
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(m_runtime.filePath(kSocket)) && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        QVERIFY2(QFileInfo::exists(m_runtime.filePath(kSocket)),
                 qPrintable(QStringLiteral("weston did not start: ") + m_x.helperOutput()));

        QVERIFY2(m_x.startGame(program,
                               [&](QProcessEnvironment& env) {
                                   wayland(env);
                                   env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                                              QStringLiteral("wayland"));
                                   env.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocket);
                                   env.remove(QStringLiteral("DISPLAY"));
                               }),
                 qPrintable(m_x.error()));

        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) {
                m_client = findClient(s).value_or(QRect());
                return m_client.size() == kClientSize && isArrangement(board(s, m_bird));
            },
            20000, &last);
        saveShot(shot ? *shot : last, QStringLiteral("wayland_1_dealt"));
        QVERIFY2(shot, qPrintable(QStringLiteral("no game window on the compositor's screen; the "
                                                 "game wrote: ") +
                                  m_x.gameOutput() + QStringLiteral("; weston wrote: ") +
                                  m_x.helperOutput()));
        m_dealt = board(*shot, m_bird);
        QVERIFY2(m_dealt != solvedTiles(), "the board was dealt solved");

        // Weston's X backend learns where the pointer is only as it enters the output's window;
        // until then a click lands at the output's corner.
        QVERIFY2(m_x.xdotool({QStringLiteral("mousemove"), number(kScreen.width() + 10),
                              number(kScreen.height() + 10), QStringLiteral("mousemove"),
                              number(kScreen.width() / 2), number(kScreen.height() / 2)}),
                 qPrintable(m_x.error()));
    }

    void cleanupTestCase() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "game output:" << m_x.gameOutput();
            qInfo().noquote() << "weston output:" << m_x.helperOutput();
        }
    }

    void aClickSlidesATile() {
        QVERIFY(!m_client.isEmpty());
        slideNextToTheBlank(m_bird, QStringLiteral("wayland_2_slid"));
    }

    // Each way the desktop offers to enlarge the window, and the same way back. The window takes
    // the size it is given with its controls where they were, and the game goes on: a click
    // still slides a tile. Before, the program ended at the next paint with a protocol error.
    void enlargingTheWindowKeepsTheGame_data() {
        QTest::addColumn<QStringList>("enlarge");
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("maximise button") << QStringList() << true;
        QTest::newRow("compositor's maximise key")
            << QStringList{QStringLiteral("key"), QStringLiteral("super+shift+m")} << false;
        QTest::newRow("compositor's fullscreen key")
            << QStringList{QStringLiteral("key"), QStringLiteral("super+shift+f")} << false;
    }
    void enlargingTheWindowKeepsTheGame() {
        QFETCH(QStringList, enlarge);
        QFETCH(bool, byTitleBar);
        QVERIFY(!m_client.isEmpty());
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('_'));

        QVERIFY2(m_x.xdotool(byTitleBar ? clickMaximise() : enlarge), qPrintable(m_x.error()));
        QImage last;
        const auto large = m_x.pollScreenshot(
            [&](const QImage& s) {
                const QRect client = findClient(s).value_or(QRect());
                if (client.width() <= kClientSize.width() + 100 ||
                    client.height() <= kClientSize.height() + 100 ||
                    board(s, m_bird, client) != m_dealt) {
                    return false;
                }
                m_client = client;
                return true;
            },
            10000, &last);
        saveShot(large ? *large : last, QStringLiteral("wayland_3_") + name);
        QVERIFY2(m_x.gameRunning(), qPrintable(m_x.gameOutput()));
        const QRect seen = findClient(last).value_or(QRect());
        QVERIFY2(large,
                 qPrintable(QStringLiteral("the window did not take a larger size with the "
                                           "board as it was: a client area of %1 x %2 "
                                           "shows %3, expected %4")
                                .arg(seen.width())
                                .arg(seen.height())
                                .arg(describe(board(last, m_bird, seen)), describe(m_dealt))));

        slideNextToTheBlank(m_bird, QStringLiteral("wayland_4_") + name + QStringLiteral("_slid"));

        QVERIFY2(m_x.xdotool(byTitleBar ? clickMaximise() : enlarge), qPrintable(m_x.error()));
        const auto back = m_x.pollScreenshot(
            [&](const QImage& s) {
                const QRect client = findClient(s).value_or(QRect());
                if (client.size() != kClientSize || board(s, m_bird, client) != m_dealt) {
                    return false;
                }
                m_client = client;
                return true;
            },
            10000, &last);
        saveShot(back ? *back : last,
                 QStringLiteral("wayland_5_") + name + QStringLiteral("_back"));
        QVERIFY2(m_x.gameRunning(), qPrintable(m_x.gameOutput()));
        const QRect seenBack = findClient(last).value_or(QRect());
        QVERIFY2(back,
                 qPrintable(QStringLiteral("the window did not come back to its own size "
                                           "with the board as it was: a client area of "
                                           "%1 x %2 shows %3, expected %4")
                                .arg(seenBack.width())
                                .arg(seenBack.height())
                                .arg(describe(board(last, m_bird, seenBack)), describe(m_dealt))));
    }

    void holdingShowPicShowsTheWholePicture() {
        QVERIFY(!m_client.isEmpty());
        const QPoint button = m_client.topLeft() + kShowPicButton.center();
        QVERIFY2(m_x.xdotool({QStringLiteral("mousemove"), number(button.x()), number(button.y()),
                              QStringLiteral("mousedown"), QStringLiteral("3")}),
                 qPrintable(m_x.error()));
        QImage last;
        const auto whole = m_x.pollScreenshot(
            [&](const QImage& s) { return board(s, m_bird) == solvedTiles(); }, 10000, &last);
        saveShot(whole ? *whole : last, QStringLiteral("wayland_6_show_pic"));
        const bool released = m_x.xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        QVERIFY2(whole, qPrintable(QStringLiteral("while held the board shows ") +
                                   describe(board(last, m_bird))));
        QVERIFY2(released, qPrintable(m_x.error()));
        QVERIFY2(m_x.pollScreenshot([&](const QImage& s) { return board(s, m_bird) == m_dealt; },
                                    10000, &last),
                 qPrintable(QStringLiteral("after letting go the board shows ") +
                            describe(board(last, m_bird))));
    }

    // The list drops down as a popup of the compositor's; the entry after the bird's is picked
    // with the keys, as its place on the screen is the compositor's choice.
    void choosingTheElephantDealsItsTiles() {
        QVERIFY(!m_client.isEmpty());
        const auto before = m_x.screenshot();
        QVERIFY2(before, qPrintable(m_x.error()));
        const QPoint combo = m_client.topLeft() + kCombo.center();
        QVERIFY2(m_x.xdotool({QStringLiteral("mousemove"), number(combo.x()), number(combo.y()),
                              QStringLiteral("click"), QStringLiteral("1")}),
                 qPrintable(m_x.error()));
        const QRect below(combo - QPoint(kCombo.width(), 0), QSize(3 * kCombo.width(), 60));
        QImage last;
        const auto open = m_x.pollScreenshot(
            [&](const QImage& s) { return meanDifference(s.copy(below), before->copy(below)) > 5; },
            5000, &last);
        saveShot(open ? *open : last, QStringLiteral("wayland_7_list_open"));
        QVERIFY2(open, "the list did not drop down");
        QVERIFY2(m_x.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("key"),
                              QStringLiteral("Return")}),
                 qPrintable(m_x.error()));
        const auto dealt = m_x.pollScreenshot(
            [&](const QImage& s) { return isArrangement(board(s, m_elephant)); }, 10000, &last);
        saveShot(dealt ? *dealt : last, QStringLiteral("wayland_8_elephant"));
        QVERIFY2(dealt, qPrintable(QStringLiteral("elephant tiles seen: ") +
                                   describe(board(last, m_elephant))));
        m_dealt = board(*dealt, m_elephant);
        m_beforeWin = *dealt;
    }

    // Played to the end; the win message is a second window, which comes up in the desktop's
    // window colour. Its own title bar offers a maximise too, which must not end the program.
    void winningShowsTheMessage() {
        QVERIFY(!m_beforeWin.isNull());
        const auto clicks = solve(m_dealt);
        QVERIFY2(clicks,
                 qPrintable(QStringLiteral("the deal cannot be solved: ") + describe(m_dealt)));
        QImage last;
        const auto wrong = playClicks(
            m_x, m_client.topLeft(), m_dealt, *clicks,
            [this](const QImage& s) { return board(s, m_elephant); }, &last);
        QVERIFY2(!wrong, qPrintable(wrong.value_or(QString())));

        QRect box;
        const auto shown = m_x.pollScreenshot(
            [&](const QImage& s) {
                box = newWindowColour(s);
                return box.width() > 150 && box.height() > 80;
            },
            10000, &last);
        saveShot(shown ? *shown : last, QStringLiteral("wayland_9_won"));
        QVERIFY2(shown, "no message came up");

        // The box's maximise button, and back to the board: the box stays up until OK.
        const QPoint maximise(box.right() + 1 - kMaximiseFromRight, box.top() + kTitleBar / 2);
        QVERIFY2(m_x.xdotool({QStringLiteral("mousemove"), number(maximise.x()),
                              number(maximise.y()), QStringLiteral("click"), QStringLiteral("1")}),
                 qPrintable(m_x.error()));
        const auto large = m_x.pollScreenshot(
            [&](const QImage& s) {
                const QRect grown = newWindowColour(s);
                return grown.width() > kScreen.width() - 50;
            },
            10000, &last);
        saveShot(large ? *large : last, QStringLiteral("wayland_10_message_maximised"));
        QVERIFY2(m_x.gameRunning(), qPrintable(m_x.gameOutput()));
        QVERIFY2(large, "the message did not take the maximised size");

        QVERIFY2(m_x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}),
                 qPrintable(m_x.error()));
        const auto after = m_x.pollScreenshot(
            [&](const QImage& s) {
                return newWindowColour(s).isEmpty() && board(s, m_elephant) == solvedTiles();
            },
            10000, &last);
        saveShot(after ? *after : last, QStringLiteral("wayland_11_after_ok"));
        QVERIFY2(m_x.gameRunning(), qPrintable(m_x.gameOutput()));
        QVERIFY2(after, qPrintable(QStringLiteral("after OK the board reads ") +
                                   describe(board(last, m_elephant))));
    }

private:
    Tiles board(const QImage& shot, const std::vector<QColor>& colours,
                const QRect& client = QRect()) const {
        return readFlatBoard(shot, (client.isEmpty() ? m_client : client).topLeft(), colours);
    }

    QStringList clickMaximise() const {
        const QPoint at(m_client.right() + kFrame + 1 - kMaximiseFromRight,
                        m_client.top() - kTitleBar / 2);
        return {QStringLiteral("mousemove"), number(at.x()), number(at.y()),
                QStringLiteral("click"), QStringLiteral("1")};
    }

    void slideNextToTheBlank(const std::vector<QColor>& colours, const QString& shotName) {
        const CellPos cell = neighbourOfBlank(m_dealt);
        Tiles expected = m_dealt;
        QVERIFY(slide(expected, cell));
        const QPoint at = cellCentre(m_client.topLeft(), cell.row, cell.col);
        // The pointer is then parked in the output's corner, where it covers none of the marks
        // by which the window is found.
        QVERIFY2(
            m_x.xdotool({QStringLiteral("mousemove"), number(at.x()), number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
                         number(kScreen.width() - 5), number(kScreen.height() - 5)}),
            qPrintable(m_x.error()));
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) { return board(s, colours) == expected; }, 10000, &last);
        saveShot(shot ? *shot : last, shotName);
        QVERIFY2(m_x.gameRunning(), qPrintable(m_x.gameOutput()));
        QVERIFY2(shot, qPrintable(QStringLiteral("after the click the board reads %1, expected %2")
                                      .arg(describe(board(last, colours)), describe(expected))));
        m_dealt = expected;
    }

    // Where the desktop's window colour covers the screen that it did not before the win: the
    // message box with its title bar. Rows and columns with only a few such pixels are left out:
    // the game's own title bar redraws its glyphs as the window loses the focus.
    QRect newWindowColour(const QImage& shot) const {
        constexpr int kMinInRow = 100;
        constexpr int kMinInColumn = 50;
        const QRgb colour = kWindowColour.rgb();
        std::vector<int> rows(std::size_t(shot.height()));
        std::vector<int> columns(std::size_t(shot.width()));
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) == colour && m_beforeWin.pixel(x, y) != colour) {
                    ++rows[std::size_t(y)];
                    ++columns[std::size_t(x)];
                }
            }
        }
        const auto span = [](const std::vector<int>& counts, int least) {
            int first = -1;
            int last = -1;
            for (std::size_t i = 0; i < counts.size(); ++i) {
                if (counts[i] >= least) {
                    first = first < 0 ? int(i) : first;
                    last = int(i);
                }
            }
            return std::make_pair(first, last);
        };
        const auto [top, bottom] = span(rows, kMinInRow);
        const auto [left, right] = span(columns, kMinInColumn);
        if (top < 0 || left < 0) {
            return QRect();
        }
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    XSession m_x;
    std::vector<QColor> m_bird;
    std::vector<QColor> m_elephant;
    QRect m_client;
    Tiles m_dealt{};
    QImage m_beforeWin;
};

QTEST_GUILESS_MAIN(TstE2eWayland)
#include "tst_e2e_wayland.moc"
