// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "setmaker/gif_writer.h"
#include "staging.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>

using namespace slydra::e2e;

namespace {

// A channel that moves by this much is a change anyone sees.
constexpr int kPlainly = 40;
// The mark's band inside a cell, in points: the picture inside it is left as it is.
constexpr int kMarkBand = 8;
// Qt's own highlight colour, which the game takes on a desktop that sets none, as the test's
// X server does.
const QColor kQtHighlight(0x30, 0x8c, 0xc6);

QString number(int value) {
    return QString::number(value);
}

// The library a player would have if `set` were the picture the game starts with: its page and
// tiles, high-resolution ones too, under the name "bird".
bool stageAsBird(const QString& set, const QString& folder) {
    const QDir shipped(shippedImages());
    const QString tiles = folder + QStringLiteral("/images/images");
    if (!QDir().mkpath(tiles) || !QFile::copy(shipped.filePath(set + QStringLiteral(".html")),
                                              folder + QStringLiteral("/images/bird.html"))) {
        return false;
    }
    const QDir from(shipped.filePath(QStringLiteral("images")));
    for (const QString& file : from.entryList({set + QStringLiteral("_*.gif")}, QDir::Files)) {
        if (!QFile::copy(from.filePath(file),
                         tiles + QStringLiteral("/bird") + file.mid(set.size()))) {
            return false;
        }
    }
    return true;
}

bool stageFlatBird(const QColor& colour, const QString& folder) {
    const QString tiles = folder + QStringLiteral("/images/images");
    QFile page(folder + QStringLiteral("/images/bird.html"));
    if (!QDir().mkpath(tiles) || !page.open(QIODevice::WriteOnly)) {
        return false;
    }
    page.write("<!doctype html><title>flat</title>\n");
    QImage tile(70, 70, QImage::Format_RGB32);
    tile.fill(colour);
    for (int k = 1; k <= kCells; ++k) {
        if (slydra::gif::writeGif(
                tile, tiles + QStringLiteral("/bird_%1.gif").arg(k, 2, 10, QLatin1Char('0')))) {
            return false;
        }
    }
    return true;
}

// Each cell's picture area on a screenshot, at the game's device pixel ratio, for a window whose
// client area starts at `client`.
struct Board {
    QPoint client;
    int ratio = 1;
    QRect cell(int index) const {
        const QRect points = cellOnScreen(QPoint(), index / kSide, index % kSide);
        return QRect(client + points.topLeft() * ratio, points.size() * ratio);
    }
    QRect middle(int index) const {
        const int band = kMarkBand * ratio;
        return cell(index).adjusted(band, band, -band, -band);
    }
};

double changedShare(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max(
                {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            changed += most >= kPlainly ? 1 : 0;
        }
    }
    return double(changed) / (a.width() * a.height());
}

// For each cell of the board, the share of its pixels that plainly differ from the unmarked
// picture of the tile it shows; the preview shows every tile unmarked, tile k in its home cell.
// Some sets hold tiles alike but for their edges, so the share is taken against the tile the cell
// is closest to, which for the blank is never more than against its own picture. `shows` gets
// the tile each cell shows, told by the middle of the cell, which the mark leaves alone.
std::array<double, kCells> markedShares(const QImage& board, const QImage& preview, const Board& at,
                                        std::array<int, kCells>* shows) {
    std::array<double, kCells> shares{};
    for (int i = 0; i < kCells; ++i) {
        const QImage middle = board.copy(at.middle(i));
        int best = 0;
        double closest = 1e9;
        for (int k = 0; k < kCells; ++k) {
            const double d = meanDifference(middle, preview.copy(at.middle(k)));
            if (d < closest) {
                closest = d;
                best = k;
            }
        }
        (*shows)[std::size_t(i)] = best + 1;
        const QImage cell = board.copy(at.cell(i));
        double least = 1;
        for (int k = 0; k < kCells; ++k) {
            least = std::min(least, changedShare(cell, preview.copy(at.cell(k))));
        }
        shares[std::size_t(i)] = least;
    }
    return shares;
}

}  // namespace

// The blank's mark on the real screen, on each picture set the game ships with and on a set of
// the highlight colour itself, at ratios 1 and 2: on the blank, at least 15 % of the cell's
// pixels plainly differ from its picture unmarked, on every other cell at most 3 %, also after
// a click that slid nothing.
class TstE2eBlankMark : public QObject {
    Q_OBJECT

private slots:
    void theBlankAloneIsMarked_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("ratio");
        const QStringList sets = QDir(shippedImages()).entryList({QStringLiteral("*.html")});
        QVERIFY(!sets.isEmpty());
        for (int ratio : {1, 2}) {
            for (const QString& page : sets) {
                const QString set = page.chopped(5);
                QTest::addRow("%s, ratio %d", qPrintable(set), ratio) << set << ratio;
            }
            QTest::addRow("flat highlight, ratio %d", ratio) << QString() << ratio;
        }
    }
    void theBlankAloneIsMarked() {
        QFETCH(QString, set);
        QFETCH(int, ratio);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = stageProgram(folder.path());
        QVERIFY(!program.isEmpty());
        QVERIFY(set.isEmpty() ? stageFlatBird(kQtHighlight, folder.path())
                              : stageAsBird(set, folder.path()));
        const QString name = (set.isEmpty() ? QStringLiteral("flat_highlight") : set) +
                             QStringLiteral("_ratio%1").arg(ratio);

        XSession x;
        QVERIFY2(x.startServer(ratio == 1 ? QSize(1024, 768) : QSize(1600, 1200)),
                 qPrintable(x.error()));
        QVERIFY2(x.startGame(program,
                             [ratio](QProcessEnvironment& env) {
                                 env.insert(QStringLiteral("QT_SCALE_FACTOR"), number(ratio));
                             }),
                 qPrintable(x.error()));
        const auto window = x.waitForWindow(QStringLiteral("Form1"), 20000);
        QVERIFY2(window, qPrintable(x.error()));
        const auto client = x.geometry(*window);
        QVERIFY2(client, qPrintable(x.error()));
        const Board at{client->topLeft(), ratio};
        const QRect boardArea(client->topLeft() + kBoardOrigin * ratio,
                              QSize(kBoardSide, kBoardSide) * ratio);

        // The board, once painted and still.
        QImage before;
        QImage last;
        const auto board = x.pollScreenshot(
            [&](const QImage& s) {
                const QImage area = s.copy(boardArea);
                const bool still =
                    area == before && area.pixelColor(area.rect().center()) != kOutsideGrey;
                before = area;
                return still;
            },
            10000, &last);
        QVERIFY2(board, "the board was never painted");
        saveShot(board->copy(*client), QStringLiteral("blank_mark_") + name);

        // The preview over it, held with the right button, shows every tile unmarked.
        const QPoint button = client->topLeft() + kShowPicButton.center() * ratio;
        QVERIFY2(x.xdotool({QStringLiteral("mousemove"), number(button.x()), number(button.y()),
                            QStringLiteral("mousedown"), QStringLiteral("3")}),
                 qPrintable(x.error()));
        const QImage dealt = board->copy(boardArea);
        before = QImage();
        const auto preview = x.pollScreenshot(
            [&](const QImage& s) {
                const QImage area = s.copy(boardArea);
                const bool still = area != dealt && area == before;
                before = area;
                return still;
            },
            10000, &last);
        const bool released = x.xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        QVERIFY2(preview, "the preview never showed");
        QVERIFY(released);
        saveShot(preview->copy(*client), QStringLiteral("blank_mark_preview_") + name);

        std::array<int, kCells> shows{};
        // The cell that carries the mark, after checking that no other cell carries one.
        const auto check = [&](const QImage& shot, const QString& when) -> int {
            const auto shares = markedShares(shot, *preview, at, &shows);
            const auto most = std::max_element(shares.begin(), shares.end()) - shares.begin();
            QString seen;
            for (int i = 0; i < kCells; ++i) {
                seen += QStringLiteral(" %1").arg(shares[std::size_t(i)], 0, 'f', 3);
            }
            qInfo().noquote() << name << when << "marked share of the blank"
                              << shares[std::size_t(most)];
            for (int i = 0; i < kCells; ++i) {
                const double share = shares[std::size_t(i)];
                if (i == most ? share < 0.15 : share > 0.03) {
                    QTest::qFail(
                        qPrintable(when + QStringLiteral(": cell %1 of%2").arg(i).arg(seen)),
                        __FILE__, __LINE__);
                    return -1;
                }
            }
            if (!set.isEmpty() && shows[std::size_t(most)] != kBlank) {
                QTest::qFail(qPrintable(QStringLiteral("the marked cell shows tile %1")
                                            .arg(shows[std::size_t(most)])),
                             __FILE__, __LINE__);
                return -1;
            }
            return int(most);
        };
        const int blank = check(*board, QStringLiteral("dealt"));
        QVERIFY(blank >= 0);

        // A click two cells from the blank slides nothing; the mark stays where the blank is.
        const int row = blank / kSide > 1 ? blank / kSide - 2 : blank / kSide + 2;
        const QPoint away = at.cell(row * kSide + blank % kSide).center();
        const QImage clock =
            board->copy(QRect(client->topLeft() + QPoint(8, 390) * ratio, QSize(60, 20) * ratio));
        QVERIFY2(x.xdotool({QStringLiteral("mousemove"), number(away.x()), number(away.y()),
                            QStringLiteral("click"), QStringLiteral("1")}),
                 qPrintable(x.error()));
        // The click started the clock: its figures change at the next tick.
        const auto refused = x.pollScreenshot(
            [&](const QImage& s) {
                return s.copy(QRect(client->topLeft() + QPoint(8, 390) * ratio,
                                    QSize(60, 20) * ratio)) != clock;
            },
            10000, &last);
        QVERIFY2(refused, "the clock did not start");
        saveShot(refused->copy(*client), QStringLiteral("blank_mark_refused_") + name);
        QCOMPARE(check(*refused, QStringLiteral("after a refused click")), blank);
    }
};

QTEST_GUILESS_MAIN(TstE2eBlankMark)
#include "tst_e2e_blank_mark.moc"
