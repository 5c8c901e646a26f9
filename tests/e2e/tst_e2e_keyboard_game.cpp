// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "play.h"
#include "screen.h"
#include "staging.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace slydra::e2e;

namespace {

constexpr int kFixtureSet = 1;

}  // namespace

// A whole game won with the arrow keys alone, typed through the X server as a player types
// them, on a fixture library whose bird tiles are flat colours the test can read off the screen.
// No mouse button is pressed from the deal to the win.
class TstE2eKeyboardGame : public QObject {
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

    void winsByArrowKeysAlone() {
        QImage last;
        const auto dealt = pollAndSaveShot(
            m_x, [&](const QImage& s) { return isArrangement(board(s)); }, m_client,
            QStringLiteral("keys_1_dealt"), last);
        QVERIFY2(dealt, qPrintable(QStringLiteral("dealt board reads ") + describe(board(last))));
        const Tiles expected = board(*dealt);
        const auto clicks = solve(expected);
        QVERIFY2(clicks,
                 qPrintable(QStringLiteral("the deal cannot be solved: ") + describe(expected)));

        // The window has the input focus as a desktop gives it to a window the player starts;
        // inside it the board has the focus from the start.
        QVERIFY2(m_x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window}),
                 qPrintable(m_x.error()));
        const auto wrong = playKeys(
            m_x, expected, *clicks, [this](const QImage& s) { return board(s); }, &last);
        if (wrong) {
            saveShot(last.copy(m_client), QStringLiteral("keys_2_wrong_slide"));
        }
        QVERIFY2(!wrong, qPrintable(*wrong));

        const auto box = m_x.waitForWindow(QStringLiteral("Slydra"), 10000);
        QVERIFY2(box, qPrintable(m_x.error()));
        // The box takes the keys while it is open: Return closes it, and the board is whole.
        QVERIFY2(m_x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}),
                 qPrintable(m_x.error()));
        QDeadlineTimer deadline(10000);
        while (m_x.geometry(*box) && !deadline.hasExpired()) {
            QThread::msleep(100);
        }
        QVERIFY2(!m_x.geometry(*box), "the message stayed open after Return");
        const auto shot = pollAndSaveShot(
            m_x, [&](const QImage& s) { return board(s) == solvedTiles(); }, m_client,
            QStringLiteral("keys_3_won"), last);
        QVERIFY2(shot, qPrintable(QStringLiteral("after the win the board reads ") +
                                  describe(board(last))));
    }

private:
    Tiles board(const QImage& shot) const {
        return readFlatBoard(shot, m_client.topLeft(), m_colours);
    }

    QTemporaryDir m_folder;
    XSession m_x;
    std::vector<QColor> m_colours;
    QString m_window;
    QRect m_client;
};

QTEST_GUILESS_MAIN(TstE2eKeyboardGame)
#include "tst_e2e_keyboard_game.moc"
