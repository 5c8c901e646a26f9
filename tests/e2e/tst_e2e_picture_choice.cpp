// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "staging.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace slydra::e2e;

namespace {

// Drives the shipped game with the mouse and recognises what it shows by comparing the board with
// the tile pictures of two sets, the bird and the elephant. The tests form one sequence: the bird
// is on the board at the start, the elephant is picked from the list, and its deal is kept in
// m_dealt for the Show Pic test to compare against. That last test skips itself when no deal was
// recorded. Positions are computed from the client rectangle read once at setup, so the window
// must not move.
QString number(int value) {
    return QString::number(value);
}

}  // namespace

// Choosing another picture from the list, and holding "Show Pic" to see the whole of it, with
// the library the game ships with.
class TstE2ePictureChoice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        const QString program = stageShippedGame(m_folder.path());
        QVERIFY(!program.isEmpty());
        // The reference pictures come from the same staged folder the game runs on, so both sides
        // work from the same files.
        const QString tiles = m_folder.filePath(QStringLiteral("images/images"));
        m_bird = cellPictures(tiles, QStringLiteral("bird"));
        m_elephant = cellPictures(tiles, QStringLiteral("elephant"));

        const auto game = m_x.startGameWindow(program);
        QVERIFY2(game, qPrintable(m_x.error()));
        // Kept so that waitForPopup can tell the main window from the list's drop-down.
        m_window = game->id;
        m_client = game->client;
    }

    void cleanupTestCase() { logGameOutputOnFailure(m_x); }

    void startsWithTheBird() {
        QImage last;
        const auto shot = pollAndSaveShot(
            m_x, [&](const QImage& s) { return isArrangement(board(s, m_bird)); }, m_client,
            QStringLiteral("choice_1_bird"), last);
        QVERIFY2(shot,
                 qPrintable(QStringLiteral("bird tiles seen: ") + describe(board(last, m_bird))));
    }

    // The list is opened and the entry picked with the mouse, as a player does; the entries
    // are the page files in sorted order, which places the elephant's in its drop-down.
    void choosingTheElephantDealsItsTiles() {
        const QPoint combo = m_client.topLeft() + kCombo.center();
        QVERIFY2(m_x.xdotool(
                     QStringList({QStringLiteral("mousemove"), number(combo.x()), number(combo.y()),
                                  QStringLiteral("click"), QStringLiteral("1")})),
                 qPrintable(m_x.error()));
        const auto popup = waitForPopup(5000);
        QVERIFY2(popup, "the list did not drop down");

        QStringList pages = QDir(m_folder.filePath(QStringLiteral("images")))
                                .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        const auto index = pages.indexOf(QStringLiteral("elephant.html"));
        QVERIFY2(index >= 0, qPrintable(pages.join(QLatin1Char(' '))));
        // The row is worked out from the popup's height, which assumes one entry for each page
        // file, rows of equal height and no scrolling. With 10 pages in a popup 205 high, a row is
        // 20.5, and index 3 is clicked at int(3.5 * 20.5) = 71 below the top, inside the row from
        // 61.5 to 82. Whole-number division would lose the half and drift further with each row.
        const double rowHeight = double(popup->height()) / double(pages.size());
        const QPoint item(popup->left() + popup->width() / 3,
                          popup->top() + int((double(index) + 0.5) * rowHeight));
        QVERIFY2(m_x.xdotool(
                     QStringList({QStringLiteral("mousemove"), number(item.x()), number(item.y()),
                                  QStringLiteral("click"), QStringLiteral("1")})),
                 qPrintable(m_x.error()));

        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) { return isArrangement(board(s, m_elephant)); }, 10000, &last);
        saveShot((shot ? *shot : last).copy(m_client), QStringLiteral("choice_2_elephant"));
        QVERIFY2(
            shot,
            qPrintable(QStringLiteral("elephant tiles seen: ") + describe(board(last, m_elephant)) +
                       QStringLiteral("; bird tiles seen: ") + describe(board(last, m_bird))));
        // The same screenshot is read again with the bird's pictures and must match none of them,
        // so a board only partly redrawn does not pass.
        QVERIFY2(
            board(*shot, m_bird) == Tiles{},
            qPrintable(QStringLiteral("bird tiles still seen: ") + describe(board(*shot, m_bird))));
        m_dealt = board(*shot, m_elephant);
        // The next test tells the whole picture from the deal by comparing tiles. If the deal were
        // already solved, holding and releasing the button would look the same.
        QVERIFY2(m_dealt != solvedTiles(), "the elephant was dealt solved");
    }

    // Any mouse button shows the preview while it is held. The right one is used here: a push
    // button reacts to the left one by itself, only the game's own handling covers the others.
    void holdingShowPicShowsTheWholePicture() {
        // An empty m_dealt means the elephant test stopped early or was not run, and there is
        // nothing to compare the board with after the release.
        if (m_dealt == Tiles{}) {
            QSKIP("needs the elephant's deal");
        }
        const QPoint button = m_client.topLeft() + kShowPicButton.center();
        QVERIFY2(m_x.xdotool(QStringList({QStringLiteral("mousemove"), number(button.x()),
                                          number(button.y()), QStringLiteral("mousedown"),
                                          QStringLiteral("3")})),
                 qPrintable(m_x.error()));
        QImage last;
        const auto whole = m_x.pollScreenshot(
            [&](const QImage& s) { return board(s, m_elephant) == solvedTiles(); }, 10000, &last);
        saveShot((whole ? *whole : last).copy(m_client), QStringLiteral("choice_3_show_pic_held"));
        // The button goes up before any check can return from the function, so a failed wait does
        // not leave it pressed.
        const bool released =
            m_x.xdotool(QStringList({QStringLiteral("mouseup"), QStringLiteral("3")}));
        QVERIFY2(whole, qPrintable(QStringLiteral("while held the board shows ") +
                                   describe(board(last, m_elephant))));
        QVERIFY2(released, qPrintable(m_x.error()));

        // Not just any arrangement will do: the tiles must be back exactly as dealt, which shows
        // that the preview left the game's state alone.
        const auto back = m_x.pollScreenshot(
            [&](const QImage& s) { return board(s, m_elephant) == m_dealt; }, 10000, &last);
        saveShot((back ? *back : last).copy(m_client),
                 QStringLiteral("choice_4_show_pic_released"));
        QVERIFY2(back, qPrintable(QStringLiteral("after letting go the board shows ") +
                                  describe(board(last, m_elephant)) + QStringLiteral(", dealt ") +
                                  describe(m_dealt)));
    }

private:
    // The tiles argument decides which set is looked for, so one screenshot can be read against
    // either picture.
    Tiles board(const QImage& shot, const std::vector<QImage>& tiles) const {
        return readBoard(shot, m_client.topLeft(), tiles);
    }

    // The list's drop-down is a window of the game's own besides the main one.
    std::optional<QRect> waitForPopup(int timeoutMs) {
        // The loop looks at least once, even with a timeout of zero, then again about every 50 ms.
        // A window whose geometry cannot be read is passed over, as is one 20 pixels high or less;
        // the first that remains is taken as the list. An empty result means that the time ran
        // out.
        QDeadlineTimer deadline(timeoutMs);
        do {
            for (const QString& window : m_x.gameWindows()) {
                if (window != m_window) {
                    if (const auto rect = m_x.geometry(window); rect && rect->height() > 20) {
                        return rect;
                    }
                }
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

    QTemporaryDir m_folder;
    XSession m_x;
    std::vector<QImage> m_bird;
    std::vector<QImage> m_elephant;
    QString m_window;
    QRect m_client;
    // Starts as an empty Tiles, the value the Show Pic test takes to mean that no deal was
    // recorded.
    Tiles m_dealt{};
};

QTEST_GUILESS_MAIN(TstE2ePictureChoice)
#include "tst_e2e_picture_choice.moc"
