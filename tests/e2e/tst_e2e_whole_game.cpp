// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "play.h"
#include "screen.h"
#include "staging.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace slydra::e2e;

namespace {

constexpr int kFixtureSet = 1;

}  // namespace

// A whole game played with the mouse, from the deal to the message that it is won, on a
// fixture library whose bird tiles are flat colours the test can read off the screen.
class TstE2eWholeGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        const QString program = stageFlatBirdGame(m_folder.path(), kFixtureSet);
        QVERIFY(!program.isEmpty());
        m_colours = flatTileColours(kFixtureSet);

        const auto game = m_x.startGameWindow(program);
        QVERIFY2(game, qPrintable(m_x.error()));
        m_window = game->id;
        m_client = game->client;
    }

    void cleanupTestCase() { logGameOutputOnFailure(m_x); }

    void playsTheDealToTheWin() {
        // The blank shows tile 25's picture, so every cell reads as a tile.
        QImage last;
        const auto dealt = pollAndSaveShot(
            m_x, [&](const QImage& s) { return isArrangement(board(s)); }, m_client,
            QStringLiteral("game_1_dealt"), last);
        QVERIFY2(dealt, qPrintable(QStringLiteral("dealt board reads ") + describe(board(last))));
        const Tiles expected = board(*dealt);
        QVERIFY2(expected != solvedTiles(), "the board was dealt solved");
        const auto clicks = solve(expected);
        QVERIFY2(clicks,
                 qPrintable(QStringLiteral("the deal cannot be solved: ") + describe(expected)));

        const auto wrong = playClicks(
            m_x, m_client.topLeft(), expected, *clicks,
            [this](const QImage& s) { return board(s); }, &last);
        if (wrong) {
            saveShot(last.copy(m_client), QStringLiteral("game_2_wrong_slide"));
        }
        QVERIFY2(!wrong, qPrintable(*wrong));

        const auto box = m_x.waitForWindow(QStringLiteral("Slydra"), 10000);
        QVERIFY2(box, qPrintable(m_x.error()));
        m_box = *box;
    }

    // The message's two sentences are joined by a carriage return, which must show as a line
    // break: the box then holds two rows of text, the longer first, rather than one long row.
    void winMessageShowsTwoLines() {
        if (m_box.isEmpty()) {
            QSKIP("needs the won game");
        }
        const auto rect = m_x.geometry(m_box);
        QVERIFY2(rect, qPrintable(m_x.error()));
        std::vector<Band> bands;
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) {
                bands = textBands(s.copy(*rect));
                return bands.size() == 2;
            },
            5000, &last);
        saveShot((shot ? *shot : last).copy(rect->united(m_client)), QStringLiteral("game_3_won"));
        saveShot((shot ? *shot : last).copy(*rect), QStringLiteral("game_3_won_message"));
        QString seen;
        for (const Band& band : bands) {
            seen += QStringLiteral(" rows %1-%2 columns %3-%4;")
                        .arg(band.top)
                        .arg(band.bottom)
                        .arg(band.left)
                        .arg(band.right);
        }
        QVERIFY2(shot, qPrintable(QStringLiteral("text bands:") + seen));
        QVERIFY2(bands[0].right - bands[0].left > bands[1].right - bands[1].left,
                 qPrintable(QStringLiteral("the first line is not the longer one:") + seen));
    }

    void playOnAfterTheMessage() {
        if (m_box.isEmpty()) {
            QSKIP("needs the won game");
        }
        // OK is the box's default button, so Return closes it. The key goes through the server as
        // a typed one does, to the window that has the focus: sent to the box itself, its release
        // would find the box already gone.
        QVERIFY2(m_x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}),
                 qPrintable(m_x.error()));
        QDeadlineTimer deadline(10000);
        while (m_x.geometry(m_box) && !deadline.hasExpired()) {
            QThread::msleep(100);
        }
        QVERIFY2(!m_x.geometry(m_box), "the message stayed open after OK");

        QVERIFY2(m_x.gameRunning(), "the game ended with the message");
        QVERIFY2(m_x.geometry(m_window), "the game's window is gone");
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) { return board(s) == solvedTiles(); }, 10000, &last);
        saveShot((shot ? *shot : last).copy(m_client), QStringLiteral("game_4_after_ok"));
        QVERIFY2(shot,
                 qPrintable(QStringLiteral("after OK the board reads ") + describe(board(last))));
    }

    // Kept as the set's best time by the time the message shows, in the player's state folder.
    void theWinIsKeptAsTheSetsBestTime() {
        if (m_box.isEmpty()) {
            QSKIP("needs the won game");
        }
        const QString state = qEnvironmentVariable("XDG_STATE_HOME");
        if (!QDir::isAbsolutePath(state)) {
            QSKIP("needs a state folder of the test's own");
        }
        QFile file(state + QStringLiteral("/slydra/best-times.json"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonValue seconds = QJsonDocument::fromJson(file.readAll())
                                       .object()
                                       .value(QLatin1String("sets"))
                                       .toObject()
                                       .value(QLatin1String("bird.html"))
                                       .toObject()
                                       .value(QLatin1String("seconds"));
        QVERIFY2(seconds.isDouble() && seconds.toDouble() >= 0,
                 qPrintable(QStringLiteral("no time for bird.html in ") + file.fileName()));
    }

private:
    Tiles board(const QImage& shot) const {
        return readFlatBoard(shot, m_client.topLeft(), m_colours);
    }

    // Rows of dark text in the message box. The topmost dark block holds the icon and the text
    // beside it (the button lies below, apart); the text starts after the first gap in that
    // block's columns, which leaves the icon out.
    static std::vector<Band> textBands(const QImage& box) {
        constexpr int kDark = 100;
        constexpr int kIconGap = 6;
        const std::vector<Band> blocks = darkBands(box, kDark);
        if (blocks.empty()) {
            return {};
        }
        const QImage block =
            box.copy(0, blocks[0].top, box.width(), blocks[0].bottom - blocks[0].top + 1);
        auto darkColumn = [&](int x) {
            for (int y = 0; y < block.height(); ++y) {
                if (qGray(block.pixel(x, y)) < kDark) {
                    return true;
                }
            }
            return false;
        };
        int x = blocks[0].left;
        while (x < block.width() && darkColumn(x)) {
            ++x;
        }
        const int iconEnd = x;
        while (x < block.width() && !darkColumn(x)) {
            ++x;
        }
        if (x - iconEnd < kIconGap || x >= block.width()) {
            return {};
        }
        return darkBands(block.copy(x, 0, block.width() - x, block.height()), kDark);
    }

    QTemporaryDir m_folder;
    XSession m_x;
    std::vector<QColor> m_colours;
    QString m_window;
    QRect m_client;
    QString m_box;
};

QTEST_GUILESS_MAIN(TstE2eWholeGame)
#include "tst_e2e_whole_game.moc"
