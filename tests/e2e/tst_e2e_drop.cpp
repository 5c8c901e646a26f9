// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "staging.h"
#include "support/held_library.h"
#include "x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

using namespace slydra::e2e;

namespace {

// Draws a photograph, drags it by mouse from a helper program onto the running game, and checks on
// screen and on disk that the game turns it into a picture set and deals it. Setup stages the game
// in one temporary folder, points the home at another, then starts both programs and records where
// their windows lie. The tests share that session and run in declaration order, which matters: the
// second expects a name that is free because the first took the plain one, and the last replaces
// the set maker with a script, so no test that needs the real one can follow it.
QString number(int value) {
    return QString::number(value);
}

// A harbour at dusk, drawn rather than photographed: a sky that darkens upwards, a low sun, a
// sea of bands that catch its light, a quay and two boats.
QImage harbourAtDusk(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double horizon = height * 0.58;
    QLinearGradient sky(0, 0, width * 0.3, horizon);
    sky.setColorAt(0, QColor(25, 30, 90));
    sky.setColorAt(0.55, QColor(170, 80, 120));
    sky.setColorAt(1, QColor(250, 170, 80));
    p.fillRect(QRectF(0, 0, width, horizon), sky);
    // The outer stop has zero alpha, and a gradient carries its last stop on past the radius.
    // Filling the whole sky with it therefore leaves everything outside the glow as it was; an
    // opaque last stop would paint the sky over.
    QRadialGradient sun(QPointF(width * 0.68, horizon - height * 0.05), height * 0.12);
    sun.setColorAt(0, QColor(255, 245, 200));
    sun.setColorAt(0.5, QColor(255, 200, 90));
    sun.setColorAt(1, QColor(255, 150, 60, 0));
    p.fillRect(QRectF(0, 0, width, horizon), sun);
    // The bands run until they reach the bottom edge, and the last may overhang it, where the
    // painter clips. At 900 high the horizon is 522, so bands 0 to 31 are drawn and the last ends
    // at 906. Sky and sea together cover each pixel, which is needed because a new QImage starts
    // with undefined contents.
    for (int band = 0; band * 12 < height - horizon; ++band) {
        const double y = horizon + band * 12;
        // The remainders cycle the colour at different periods, so neighbouring bands differ. Band
        // 7 gives 30 + 12, 50 + 14 and 100 + 35, which is (42, 64, 135).
        p.fillRect(QRectF(0, y, width, 12),
                   QColor(30 + band % 3 * 12, 50 + band * 2 % 40, 100 + band * 5 % 60));
        // Each step moves the left edge 4 to the left and widens the strip by 8, so it stays
        // centred at 0.68 of the width, under the sun.
        p.fillRect(QRectF(width * 0.6 - band * 4, y + 4, width * 0.16 + band * 8, 3),
                   QColor(250, 190, 110));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 45, 40));
    p.drawRect(QRectF(0, height * 0.8, width * 0.42, height * 0.2));
    for (const double x : {0.15, 0.8}) {
        QPainterPath hull;
        const QPointF at(width * x, horizon + height * 0.12);
        hull.moveTo(at);
        hull.lineTo(at + QPointF(width * 0.12, 0));
        hull.lineTo(at + QPointF(width * 0.1, height * 0.04));
        hull.lineTo(at + QPointF(width * 0.02, height * 0.04));
        hull.closeSubpath();
        p.setBrush(QColor(200, 40, 40));
        p.drawPath(hull);
        p.setBrush(QColor(240, 235, 220));
        p.drawRect(
            QRectF(at.x() + width * 0.055, at.y() - height * 0.16, width * 0.008, height * 0.16));
        QPainterPath sail;
        sail.moveTo(at + QPointF(width * 0.065, -height * 0.15));
        sail.lineTo(at + QPointF(width * 0.115, -height * 0.01));
        sail.lineTo(at + QPointF(width * 0.065, -height * 0.01));
        sail.closeSubpath();
        p.drawPath(sail);
    }
    return image;
}

// Cuts out the board's square, with client being the top left of the window's client area in the
// screenshot. Crops made with the same client cover the same pixels and can be compared directly.
QImage boardOf(const QImage& shot, QPoint client) {
    return shot.copy(QRect(client + kBoardOrigin, QSize(kBoardSide, kBoardSide)));
}

}  // namespace

// A picture dragged from another program and dropped on the game's window, as from a file
// manager: a real drag between two X clients, driven by the mouse.
class TstE2eDrop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_home.isValid());
        const QString program = stageProgram(m_folder.path());
        QVERIFY(!program.isEmpty());
        QVERIFY(copyTree(shippedImages(), m_folder.filePath(QStringLiteral("images"))));
        // The game and the drag source inherit this home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // The environment has to be set before either program starts, since a child process takes
        // its copy at launch. The tests then look for the player's library under share/slydra in
        // this home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("share"))));
        m_photo = m_home.filePath(QStringLiteral("Harbour at dusk.jpg"));
        QVERIFY(harbourAtDusk(1200, 900).save(m_photo, "JPEG", 90));

        const auto game = m_x.startGameWindow(program);
        QVERIFY2(game, qPrintable(m_x.error()));
        m_client = game->client;
        QVERIFY2(m_x.startHelper(QStringLiteral(SLYDRA_DRAG_SOURCE), {m_photo}),
                 qPrintable(m_x.error()));
        const auto source = m_x.waitForWindow(QStringLiteral("Drag source"), 20000);
        QVERIFY2(source, qPrintable(m_x.error()));
        const auto where = m_x.geometry(*source);
        QVERIFY2(where, qPrintable(m_x.error()));
        // Both rectangles are read once, here, and the later drags and clicks are computed from
        // them, so the windows must stay where they are for the whole run.
        m_source = *where;
    }

    void cleanupTestCase() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "game output:" << m_x.gameOutput();
            qInfo().noquote() << "drag source output:" << m_x.helperOutput();
        }
    }

    void aPhotoDraggedOntoTheWindowIsDealt() {
        QVERIFY2(dragThePhotoOntoTheBoard(), qPrintable(m_x.error()));

        // The set is named after the file, in the player's library; the board deals its tiles.
        const QString tiles = m_home.filePath(QStringLiteral("share/slydra/images/images"));
        std::vector<QImage> harbour;
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) {
                // The tile pictures are loaded once, when the file numbered 25 has appeared, and
                // reused by later polls. Until then harbour is empty and the condition below stays
                // false, whatever the board shows.
                if (harbour.empty() &&
                    QFileInfo::exists(tiles + QStringLiteral("/Harbour-at-dusk_25.gif"))) {
                    harbour = cellPictures(tiles, QStringLiteral("Harbour-at-dusk"));
                }
                return !harbour.empty() && isArrangement(readBoard(s, m_client.topLeft(), harbour));
            },
            20000, &last);
        // Saved before the check, so that a timeout also leaves a picture behind: last then stands
        // in for the missing shot.
        saveShot((shot ? *shot : last).copy(m_client), QStringLiteral("drop_1_harbour_dealt"));
        QVERIFY2(shot, qPrintable(QStringLiteral("the player's library holds: ") +
                                  QDir(tiles).entryList().join(QLatin1Char(' ')) +
                                  QStringLiteral("; the board shows ") +
                                  describe(readBoard(last, m_client.topLeft(), harbour))));
        if (shot) {
            saveShot(*shot, QStringLiteral("drop_2_screen"));
        }

        // Taken as a copy: the photo is where it was.
        QDeadlineTimer deadline(10000);
        QString said;
        while (!said.contains(QLatin1String("dropped:")) && !deadline.hasExpired()) {
            QTest::qWait(50);
            said += m_x.helperOutput();
        }
        QVERIFY2(said.contains(QLatin1String("dropped: copy")), qPrintable(said));
        QVERIFY(QFileInfo::exists(m_photo));
    }

    // Another program holds the library: the set maker waits for it, and the window goes on
    // answering meanwhile. Once the library is free the set is made and dealt.
    void aDropWhileTheLibraryIsHeldKeepsTheWindowAnswering() {
        // Held before the drop, so that the set maker meets a library already in use.
        slydra::test::HeldLibrary busy(m_home.filePath(QStringLiteral("share/slydra")));
        QVERIFY(busy.held());
        QVERIFY2(dragThePhotoOntoTheBoard(), qPrintable(m_x.error()));
        const auto before = m_x.screenshot();
        QVERIFY2(before, qPrintable(m_x.error()));

        // Show Pic held down shows the whole picture over the board, and let go, the board.
        const QPoint showPic = m_client.topLeft() + kShowPicButton.center();
        QVERIFY(m_x.xdotool({QStringLiteral("mousemove"), number(showPic.x()), number(showPic.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")}));
        // The reference for both waits below, cut from a screenshot taken before the button goes
        // down.
        const QImage board = boardOf(*before, m_client.topLeft());
        const auto shown = m_x.pollScreenshot(
            [&](const QImage& s) {
                // The two limits leave a gap: the picture counts as shown above 3.0 and the board
                // as back below 1.0, so a difference of 2.0 satisfies neither.
                return meanDifference(boardOf(s, m_client.topLeft()), board) > 3.0;
            },
            5000);
        // Let go before the result is checked, because a failing QVERIFY2 returns at once and
        // would leave the button pressed for the next test.
        QVERIFY(m_x.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY2(shown, "the window did not answer Show Pic while the set maker waited");
        saveShot(shown->copy(m_client), QStringLiteral("drop_3_answering_while_held"));
        const auto back = m_x.pollScreenshot(
            [&](const QImage& s) {
                return meanDifference(boardOf(s, m_client.topLeft()), board) < 1.0;
            },
            5000);
        QVERIFY2(back, "the board did not come back when Show Pic was let go");
        const QString made =
            m_home.filePath(QStringLiteral("share/slydra/images/Harbour-at-dusk-2.html"));
        // The set must still be absent while the library is held; otherwise the answers above
        // would not have been given during a wait. The -2 in the name comes from the first test
        // having already made a set from the same photo.
        QVERIFY(!QFileInfo::exists(made));

        busy.release();
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(made) && !deadline.hasExpired()) {
            QTest::qWait(50);
        }
        QVERIFY2(QFileInfo::exists(made), qPrintable(m_x.gameOutput()));
        QVERIFY(m_x.gameRunning());
    }

    // A set maker that never ends, as one stuck on a hostile picture would be, is ended at its
    // time limit, and a box says so.
    void aSetMakerPastItsTimeIsEndedWithAMessage() {
        const QString pidFile = m_home.filePath(QStringLiteral("stuck.pid"));
        const QString setMaker = m_folder.filePath(QStringLiteral("slydra-makeset"));
        // Removing the old file first makes the open below create a new one, instead of writing
        // into the existing program, or through it if it were a link.
        QVERIFY(QFile::remove(setMaker));
        QFile stuck(setMaker);
        QVERIFY(stuck.open(QIODevice::WriteOnly));
        // The shell writes its own process id, and exec then puts sleep in its place under the
        // same id. Without exec, sleep would be a child that could outlive the recorded process.
        // The 600 seconds outlast the 60 allowed for the box, so the script cannot satisfy the
        // test by finishing by itself.
        stuck.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
        stuck.close();
        QVERIFY(stuck.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QVERIFY2(dragThePhotoOntoTheBoard(), qPrintable(m_x.error()));
        QDeadlineTimer started(10000);
        while (!QFileInfo::exists(pidFile) && !started.hasExpired()) {
            QTest::qWait(50);
        }
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // Trimming drops the newline that echo adds: "4242" and a newline become /proc/4242.
        const QString proc =
            QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed());
        QVERIFY(QFileInfo::exists(proc));

        const auto box = m_x.waitForWindow(QStringLiteral("Slydra"), 60000);
        QVERIFY2(box, qPrintable(m_x.error()));
        if (const auto shot = m_x.screenshot()) {
            saveShot(*shot, QStringLiteral("drop_4_stuck_set_maker_ended"));
        }
        // A process that was killed but not yet waited for keeps its /proc entry, so this asks for
        // it to be both ended and collected.
        QVERIFY(!QFileInfo::exists(proc));
        QVERIFY(m_x.gameRunning());
    }

private:
    // Pressed on the source, moved over to the board in steps as a hand moves, let go there.
    bool dragThePhotoOntoTheBoard() {
        const QPoint from = m_source.center();
        const QPoint to = cellCentre(m_client.topLeft(), 2, 2);
        QStringList words{QStringLiteral("mousemove"), number(from.x()), number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
        constexpr int kSteps = 16;
        for (int step = 1; step <= kSteps; ++step) {
            // Multiplying before dividing keeps the rounding from adding up. Over a distance of
            // 100, step 16 gives 1600 / 16 = 100; dividing first would round 6.25 to 6 and stop at
            // 96, short of the target.
            const QPoint at = from + (to - from) * step / kSteps;
            words << QStringLiteral("sleep") << QStringLiteral("0.05")
                  << QStringLiteral("mousemove") << number(at.x()) << number(at.y());
        }
        // The pause lets the game answer the last move before the button is released, as an X drop
        // depends on the target having accepted the position.
        words << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
              << QStringLiteral("1");
        // The result covers the mouse script alone. Whether the drop was taken is for the callers
        // to check.
        return m_x.xdotool(words);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_home;
    // Declared after the two folders, so it is destroyed before they are deleted.
    XSession m_x;
    QString m_photo;
    QRect m_client;
    QRect m_source;
};

// No GUI application object is needed: the windows belong to other processes, and painting shapes
// on a QImage works without one.
QTEST_GUILESS_MAIN(TstE2eDrop)
#include "tst_e2e_drop.moc"
