// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "setmaker/gif_writer.h"
#include "staging.h"
#include "support/fixture_library.h"
#include "x_session.h"

#include <QTemporaryDir>
#include <QTest>

using namespace slydra::e2e;

namespace {

constexpr int kRatio = 2;
constexpr int kSet = 1;
// The preview's first cell on a screen of twice the density: 66 points of picture, 132 pixels.
constexpr int kCellPixels = kCellPicture * kRatio;

QString number(int value) {
    return QString::number(value);
}

// The sharp tile: diagonal stripes two pixels wide in two colours that none of the flat fixture
// tiles has. Scaled straight to the cell's 132 pixels they stay stripes; through the 66 of the
// cell's logical size they would blur and come back doubled, and the 70-pixel tile is flat.
QImage stripes() {
    QImage tile(140, 140, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            tile.setPixelColor(x, y, (x + y) / 2 % 2 ? QColor(250, 200, 40) : QColor(30, 60, 160));
        }
    }
    return tile;
}

// Of the image's 2 x 2 blocks, aligned to its even pixels, the share whose four pixels are alike.
double doubledShare(const QImage& image) {
    int doubled = 0;
    int blocks = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            doubled += p == image.pixel(x + 1, y) && p == image.pixel(x, y + 1) &&
                               p == image.pixel(x + 1, y + 1)
                           ? 1
                           : 0;
            ++blocks;
        }
    }
    return double(doubled) / blocks;
}

}  // namespace

// The game at a device pixel ratio of 2, on a set whose first tile has a high-resolution
// picture beside it: holding "Show Pic" shows that picture at the screen's own pixels.
class TstE2eHighDensity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        const QString program = stageFlatBirdGame(m_folder.path(), kSet);
        QVERIFY(!program.isEmpty());
        const slydra::test::FixtureLibrary library(m_folder.path());
        const QString sharp = library.tilesFolder() + QStringLiteral("/bird_01@2x.gif");
        const auto error = slydra::gif::writeGif(stripes(), sharp);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        // What the board is to show, from the files as the game reads them.
        m_sharp = QImage(sharp).scaled(kCellPixels, kCellPixels, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        m_coarse =
            QImage(library.tileFile(QStringLiteral("bird_"), 1))
                .scaled(kCellPixels, kCellPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        const auto game = m_x.startGameWindow(
            program,
            [](QProcessEnvironment& env) {
                env.insert(QStringLiteral("QT_SCALE_FACTOR"), number(kRatio));
            },
            QSize(1600, 1200));
        QVERIFY2(game, qPrintable(m_x.error()));
        m_client = game->client;
    }

    void theWindowHasTwiceItsSizeInPixels() { QCOMPARE(m_client.size(), QSize(398, 413) * kRatio); }

    void showPicShowsTheSharpTileAtTheScreensPixels() {
        QVERIFY(!m_client.isEmpty());
        const QPoint button = m_client.topLeft() + kShowPicButton.center() * kRatio;
        QVERIFY2(m_x.xdotool({QStringLiteral("mousemove"), number(button.x()), number(button.y()),
                              QStringLiteral("mousedown"), QStringLiteral("3")}),
                 qPrintable(m_x.error()));
        const QRect first(m_client.topLeft() + kBoardOrigin * kRatio,
                          QSize(kCellPixels, kCellPixels));
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) { return meanDifference(s.copy(first), m_sharp) < 3.0; }, 10000,
            &last);
        const bool released = m_x.xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        saveShot((shot ? *shot : last).copy(m_client), QStringLiteral("high_density_show_pic"));
        const QImage cell = (shot ? *shot : last).copy(first);
        saveShot(cell, QStringLiteral("high_density_first_cell"));
        QVERIFY2(shot, qPrintable(QStringLiteral("the first cell lies %1 from the sharp tile and "
                                                 "%2 from the ordinary one")
                                      .arg(meanDifference(cell, m_sharp))
                                      .arg(meanDifference(cell, m_coarse))));
        QVERIFY(released);
        QVERIFY(meanDifference(cell, m_coarse) > 30.0);
        QVERIFY2(doubledShare(cell) < 0.5, qPrintable(QString::number(doubledShare(cell))));
    }

private:
    QTemporaryDir m_folder;
    XSession m_x;
    QRect m_client;
    QImage m_sharp;
    QImage m_coarse;
};

QTEST_GUILESS_MAIN(TstE2eHighDensity)
#include "tst_e2e_high_density.moc"
