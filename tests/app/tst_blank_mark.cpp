// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_main.h"
#include "setmaker/gif_writer.h"
#include "support/app_window.h"
#include "support/fixture_library.h"
#include "support/recording_platform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

using namespace slydra;
using app::Frm_Main;
using app::GridView;

namespace {

// A channel that moves by this much between two pictures is a change anyone sees.
constexpr int kPlainly = 40;

// A set called "bird", so that the game deals it at start-up, whose 25 tiles are all `colour`.
void addFlatBird(const QString& folder, const QColor& colour) {
    test::FixtureLibrary library(folder);
    library.addPage(QStringLiteral("bird.html"));
    QDir().mkpath(library.tilesFolder());
    QImage tile(70, 70, QImage::Format_RGB32);
    tile.fill(colour);
    for (int k = 1; k <= 25; ++k) {
        const auto error = gif::writeGif(tile, library.tileFile(QStringLiteral("bird_"), k));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
    }
}

std::pair<int, int> blankOf(const board::Grid& grid) {
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            if (grid.TextMatrix(r, c).isEmpty()) {
                return {r, c};
            }
        }
    }
    return {-1, -1};
}

// The share of each cell's pixels, inside its grid lines, that plainly differ between two grabs
// of the view, in the grabs' own pixels.
std::array<double, 25> changedShares(const GridView* view, const QImage& a, const QImage& b) {
    std::array<double, 25> shares{};
    const qreal ratio = a.devicePixelRatio();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QRectF logical = view->cellRect(r, c).adjusted(0, 0, -1, -1);
            const QRect cell(logical.topLeft().toPoint() * ratio,
                             (logical.size() * ratio).toSize());
            int changed = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x, y);
                    const int most = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                               qAbs(qBlue(p) - qBlue(q))});
                    changed += most >= kPlainly ? 1 : 0;
                }
            }
            shares[std::size_t(r * 5 + c)] = double(changed) / (cell.width() * cell.height());
        }
    }
    return shares;
}

QImage grab(GridView* view) {
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The player's library is an empty folder beside the program's.
struct Window : test::AppWindow {
    explicit Window(const QString& folder)
        : test::AppWindow(folder, folder + QStringLiteral("/player")) {}
};

}  // namespace

// The blank carries a mark that stands out on any picture, wherever it is and whatever cell was
// clicked last, with or without the focus; no other cell is touched, and the preview shows the
// whole picture unmarked. Measured against the same view with the mark turned off.
class TestBlankMark : public QObject {
    Q_OBJECT

private slots:
    void theBlankStandsOutOnAnyPicture_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("after");
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        const struct {
            const char* name;
            QColor colour;
        } colours[] = {{"highlight", highlight},
                       {"white", QColor(Qt::white)},
                       {"black", QColor(Qt::black)},
                       {"window grey", QColor(0x80, 0x80, 0x80)}};
        for (const auto& [name, colour] : colours) {
            for (const char* after : {"deal", "refused click", "slide"}) {
                QTest::addRow("%s, after a %s", name, after)
                    << colour << QString::fromLatin1(after);
            }
        }
        QTest::newRow("fixture tiles, New Game, the focus on the button")
            << QColor() << QStringLiteral("new game");
    }
    void theBlankStandsOutOnAnyPicture() {
        QFETCH(QColor, colour);
        QFETCH(QString, after);
        QTemporaryDir dir;
        if (colour.isValid()) {
            addFlatBird(dir.path(), colour);
        } else {
            test::FixtureLibrary(dir.path()).addSet(QStringLiteral("bird"), 1);
        }
        Window w(dir.path());
        w->show();
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        const auto [blankRow, blankCol] = blankOf(w->Grid1);
        // Next to the blank, and two cells away from it.
        const int near = blankRow > 0 ? blankRow - 1 : blankRow + 1;
        const int far = blankRow > 1 ? blankRow - 2 : blankRow + 2;
        if (after == QLatin1String("refused click") || after == QLatin1String("slide")) {
            const int row = after == QLatin1String("slide") ? near : far;
            QTest::mouseClick(w->Grid1View, Qt::LeftButton, {},
                              w->Grid1View->cellRect(row, blankCol).center());
            QCOMPARE(w->Grid1.Row(), row);
        } else if (after == QLatin1String("new game")) {
            w->Command1->setFocus();
            QTest::mouseClick(w->Command1, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), w->Command1);
        }
        const auto blank = blankOf(w->Grid1);
        if (after == QLatin1String("refused click")) {
            QCOMPARE(blank, std::make_pair(blankRow, blankCol));
        } else if (after == QLatin1String("slide")) {
            QCOMPARE(blank, std::make_pair(near, blankCol));
        }

        const QImage marked = grab(w->Grid1View);
        w->Grid1View->setBlankMarked(false);
        const QImage plain = grab(w->Grid1View);
        w->Grid1View->setBlankMarked(true);
        const std::array<double, 25> shares = changedShares(w->Grid1View, marked, plain);
        for (int i = 0; i < 25; ++i) {
            const bool isBlank = std::make_pair(i / 5, i % 5) == blank;
            const QString where = QStringLiteral("cell %1,%2: %3 changed")
                                      .arg(i / 5)
                                      .arg(i % 5)
                                      .arg(shares[std::size_t(i)]);
            if (isBlank) {
                QVERIFY2(shares[std::size_t(i)] >= 0.15, qPrintable(where));
            } else {
                QVERIFY2(shares[std::size_t(i)] <= 0.03, qPrintable(where));
            }
        }
        // The middle of the blank is its picture as it is.
        const QRect cell = w->Grid1View->cellRect(blank.first, blank.second);
        const qreal ratio = marked.devicePixelRatio();
        QCOMPARE(marked.pixel((cell.center() * ratio)), plain.pixel(cell.center() * ratio));

        // The preview shows every cell as its picture, though none of its cells has a text.
        w->Command5_MouseDown();
        const QImage preview = grab(w->Grid2View);
        w->Command5_MouseUp();
        if (colour.isValid()) {
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c) {
                    const QRect inner = w->Grid2View->cellRect(r, c).adjusted(0, 0, -1, -1);
                    for (const QPoint& p :
                         {inner.topLeft(), inner.topLeft() + QPoint(GridView::kMarkWidth - 1, 1),
                          inner.center(), inner.bottomRight()}) {
                        const QColor seen = preview.pixelColor(p * ratio);
                        QVERIFY2(qAbs(seen.red() - colour.red()) < 3 &&
                                     qAbs(seen.green() - colour.green()) < 3 &&
                                     qAbs(seen.blue() - colour.blue()) < 3,
                                 qPrintable(QStringLiteral("preview cell %1,%2").arg(r).arg(c)));
                    }
                }
            }
        }
    }
};

QTEST_MAIN(TestBlankMark)
#include "tst_blank_mark.moc"
