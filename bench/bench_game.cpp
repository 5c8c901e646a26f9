// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// In-process figures of the game: the deal, a player's slide, loading a picture set and painting
// the board. Runs on Qt's offscreen platform, so it needs no display.

#include "app/frm_main.h"
#include "app/qt_platform.h"
#include "board/board.h"
#include "board/grid.h"
#include "board/image_list.h"
#include "clock/game_clock.h"
#include "pictures/picture_library.h"
#include "setmaker/make_set.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using namespace slydra;

// The game's own platform, with its generator and busy pointer, minus the one thing a benchmark
// cannot have: a message box that waits for a player.
class BenchPlatform : public app::QtPlatform {
public:
    void showMessage(const QString&, MessageIcon, const QString&) override {}
    void showDetailedMessage(const QString&, MessageIcon, const QString&, const QString&) override {
    }
    void beep() override {}
};

class PlainPicture : public board::Picture {
public:
    int width() const override { return 64; }
    int height() const override { return 64; }
};

// The rules on bare grid models, as the game sets them up but with no view attached.
struct Model {
    BenchPlatform platform;
    board::Grid grid1;
    board::Grid grid2;
    board::ImageList images;
    clock::GameClock clock{platform};
    board::Board board{grid1, grid2, images, clock, platform};

    Model() {
        for (int k = 1; k <= 25; ++k) {
            images.ListImages.Add(k, std::make_shared<PlainPicture>());
        }
    }
};

QString sourceFolder() {
    return QStringLiteral(SLYDRA_SOURCE_DIR);
}

void BM_Deal(benchmark::State& state) {
    Model m;
    for (auto _ : state) {
        m.board.Shuffle();
    }
}
BENCHMARK(BM_Deal)->Unit(benchmark::kMicrosecond);

// The least a deal can cost: as many random blank moves, drawn from the same generator in the
// same way, on 25 bytes.
void BM_DealFloor(benchmark::State& state) {
    BenchPlatform platform;
    std::array<std::uint8_t, 25> cells{};
    for (std::uint8_t i = 0; i < 25; ++i) {
        cells[i] = i;
    }
    int blank = 24;
    for (auto _ : state) {
        platform.reseedFromTimer();
        const int n = static_cast<int>(1800 + 201 * platform.drawUniform());
        for (int step = 0; step < n; ++step) {
            platform.reseedFromTimer();
            const int d = static_cast<int>(4 * platform.drawUniform()) + 1;
            const int row = blank / 5;
            const int col = blank % 5;
            int to = blank;
            if (d == 1 && col < 4) {
                to = blank + 1;
            } else if (d == 2 && col > 0) {
                to = blank - 1;
            } else if (d == 3 && row > 0) {
                to = blank - 5;
            } else if (d == 4 && row < 4) {
                to = blank + 5;
            }
            std::swap(cells[static_cast<std::size_t>(blank)], cells[static_cast<std::size_t>(to)]);
            blank = to;
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_DealFloor)->Unit(benchmark::kMicrosecond);

// A click on the tile beside the blank, then on the cell it came from, and so on: each one a
// real slide followed by the win test. The current cell is set first, as the view does.
void BM_Slide(benchmark::State& state) {
    Model m;
    m.board.Shuffle();
    int blankRow = m.board.BlankRow;
    int blankCol = m.board.BlankCol;
    int tileRow = blankRow;
    int tileCol = blankCol == 0 ? 1 : blankCol - 1;
    for (auto _ : state) {
        m.grid1.setRow(tileRow);
        m.grid1.setCol(tileCol);
        m.board.Grid1_Click();
        // The blank is now where the tile was: click the tile back next time.
        std::swap(blankRow, tileRow);
        std::swap(blankCol, tileCol);
    }
    if (!m.grid1.TextMatrix(blankRow, blankCol).isEmpty()) {
        state.SkipWithError("the clicks did not slide");
    }
}
BENCHMARK(BM_Slide)->Unit(benchmark::kNanosecond);

void BM_ReadSetTiles(benchmark::State& state) {
    const pictures::PictureLibrary library(sourceFolder());
    for (auto _ : state) {
        for (int k = 1; k <= 25; ++k) {
            benchmark::DoNotOptimize(
                library.readTileFile(library.tileFileName(QStringLiteral("bird_"), k)));
        }
    }
}
BENCHMARK(BM_ReadSetTiles)->Unit(benchmark::kMillisecond);

// What choosing a set costs: read and check its 25 tiles, then deal with them.
void BM_LoadSetAndDeal(benchmark::State& state) {
    const pictures::PictureLibrary library(sourceFolder());
    for (auto _ : state) {
        Model m;
        if (library.loadWholeSet(m.images, QStringLiteral("bird_"))) {
            state.SkipWithError("the bird set does not load");
            return;
        }
        m.board.Shuffle();
    }
}
BENCHMARK(BM_LoadSetAndDeal)->Unit(benchmark::kMillisecond);

const QStringList kBoardFont{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};

// The board as the window shows it, painted whole into an image.
struct Window {
    BenchPlatform platform;
    // No player's library: the figures are for the shipped sets alone.
    app::Frm_Main form{platform, sourceFolder(), QString()};
    QImage image{form.Grid1View->size(), QImage::Format_ARGB32_Premultiplied};

    void paintBoard(app::GridView& view) { view.render(&image); }
};

// A new view over the dealt board each time: every picture is scaled for the first time.
void BM_PaintBoardFirst(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<app::GridView>(w.form.Grid1, kBoardFont, nullptr);
        state.ResumeTiming();
        w.paintBoard(*view);
    }
    w.form.Grid1.setObserver(w.form.Grid1View);
}
BENCHMARK(BM_PaintBoardFirst)->Unit(benchmark::kMillisecond);

// The window's own view, painted again: the scaled pictures come from its cache.
void BM_PaintBoardAgain(benchmark::State& state) {
    Window w;
    w.paintBoard(*w.form.Grid1View);
    for (auto _ : state) {
        w.paintBoard(*w.form.Grid1View);
    }
}
BENCHMARK(BM_PaintBoardAgain)->Unit(benchmark::kMillisecond);

// A photo of a camera's 12 megapixels, drawn here: gradients across the whole frame, a disc and
// a band of hard edges, stored as a JPEG of ordinary quality.
QString twelveMegapixelPhoto(const QString& folder) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient sky(0, 0, photo.width(), photo.height());
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.6, QColor(250, 200, 130));
    sky.setColorAt(1, QColor(30, 100, 40));
    p.fillRect(photo.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 240, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2400, 400, 900, 900));
    p.setBrush(QColor(20, 20, 20));
    for (int x = 0; x < photo.width(); x += 160) {
        p.drawRect(QRectF(x, 2000, 80, 400));
    }
    p.end();
    const QString path = folder + QStringLiteral("/photo.jpg");
    photo.save(path, "JPEG", 85);
    return path;
}

// A 12-megapixel JPEG dropped on the window, to the board dealt with the set made from it: the
// set maker's program started beside the game, the picture read, cut and written into the
// player's library at both sizes, the list filled again, the set loaded and dealt. The player's
// library is emptied between drops, so each makes the same set afresh.
void BM_DropPhotoToBoard(benchmark::State& state) {
    QTemporaryDir home;
    const QString photo = twelveMegapixelPhoto(home.path());
    const QString player = home.filePath(QStringLiteral("slydra"));
    // The game's folder: the set maker beside the shipped library, as installed.
    const QString program = home.filePath(QStringLiteral("program"));
    if (!QDir().mkpath(program) ||
        !QFile::link(sourceFolder() + QStringLiteral("/images"),
                     program + QStringLiteral("/images")) ||
        !QFile::copy(QStringLiteral(SLYDRA_MAKESET), program + QStringLiteral("/slydra-makeset"))) {
        state.SkipWithError("cannot stage the set maker beside the library");
        return;
    }
    BenchPlatform platform;
    app::Frm_Main form(platform, program, player);
    for (auto _ : state) {
        form.picturesDropped({QUrl::fromLocalFile(photo)});
        while (form.pictureDrops().busy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        state.PauseTiming();
        if (form.pictureChoice().PicSetName != QStringLiteral("photo_")) {
            state.SkipWithError("the dropped photo was not dealt");
            return;
        }
        QDir(player).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropPhotoToBoard)->Unit(benchmark::kMillisecond);

// A dropped picture's set named where its name is taken 3,000 times over: the library holds
// the sets NAME and NAME-2 to NAME-3000, each a page and its first tile.
void BM_FreeNameOf3000Taken(benchmark::State& state) {
    QTemporaryDir library;
    QDir().mkpath(library.filePath(QStringLiteral("images/images")));
    for (int n = 1; n <= 3000; ++n) {
        const QString name = n == 1 ? QStringLiteral("photo") : QStringLiteral("photo-%1").arg(n);
        QFile page(library.filePath(QStringLiteral("images/%1.html").arg(name)));
        QFile tile(library.filePath(QStringLiteral("images/images/%1_01.gif").arg(name)));
        if (!page.open(QIODevice::WriteOnly) || !tile.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the library");
            return;
        }
    }
    for (auto _ : state) {
        const QString free = makeset::freeSetName(QStringLiteral("photo"), {library.path()});
        if (free != QStringLiteral("photo-3001")) {
            state.SkipWithError("the wrong free name");
            return;
        }
    }
}
BENCHMARK(BM_FreeNameOf3000Taken)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
