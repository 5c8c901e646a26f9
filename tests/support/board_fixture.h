// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/board.h"
#include "recording_platform.h"

#include <array>
#include <memory>

namespace slydra::test {

// A picture known by its number, so a test can tell which one a cell shows.
class NumberedPicture : public board::Picture {
public:
    explicit NumberedPicture(int number, int size = 70) : number(number), m_size(size) {}
    int width() const override { return m_size; }
    int height() const override { return m_size; }
    const int number;

private:
    int m_size;
};

inline int pictureNumber(board::PictureRef p) {
    const auto* n = dynamic_cast<const NumberedPicture*>(p);
    return n ? n->number : 0;
}

// The window's board parts without the window: both grids, an image list holding pictures
// 1 to 25, the clock and the rules, over a recording platform.
struct BoardFixture {
    // A board laid out row by row; 0 is the blank.
    using Layout = std::array<int, 25>;

    static constexpr board::Color kDefaultBack = 0xF0F0F0;
    static constexpr board::Color kDefaultFore = 0x101010;

    explicit BoardFixture(std::uint32_t seed = 1)
        : platform(seed),
          Grid1(kDefaultBack, kDefaultFore),
          Grid2(kDefaultBack, kDefaultFore),
          clock(platform),
          board(Grid1, Grid2, ImageList1, clock, platform) {
        for (int k = 25; k >= 1; --k) {
            ImageList1.ListImages.Add(1, std::make_shared<NumberedPicture>(k));
        }
        // As in the window, the preview is hidden until "Show Pic" is held.
        Grid2.setVisible(false);
    }

    static constexpr Layout solved() {
        Layout l{};
        for (int i = 0; i < 24; ++i) {
            l[static_cast<std::size_t>(i)] = i + 1;
        }
        return l;
    }

    // Lays tiles as a deal would leave them: tile k with picture k in the default background,
    // the blank with picture 25 on white.
    void lay(const Layout& layout) {
        for (int i = 0; i < 25; ++i) {
            const int k = layout[static_cast<std::size_t>(i)];
            Grid1.setRow(i / 5);
            Grid1.setCol(i % 5);
            Grid1.setText(k == 0 ? QString() : QString::number(k));
            Grid1.setCellPicture(ImageList1.ListImages(k == 0 ? 25 : k).Picture);
            Grid1.setCellBackColor(k == 0 ? board::kWhite : kDefaultBack);
        }
    }

    void click(int row, int col) {
        Grid1.setRow(row);
        Grid1.setCol(col);
        board.Grid1_Click();
    }

    // The tile numbers in board order, 0 for the blank.
    Layout read() const {
        Layout l{};
        for (int i = 0; i < 25; ++i) {
            l[static_cast<std::size_t>(i)] = Grid1.TextMatrix(i / 5, i % 5).toInt();
        }
        return l;
    }

    int emptyCells() const {
        int n = 0;
        for (int i = 0; i < 25; ++i) {
            n += Grid1.TextMatrix(i / 5, i % 5).isEmpty() ? 1 : 0;
        }
        return n;
    }

    RecordingPlatform platform;
    board::Grid Grid1;
    board::Grid Grid2;
    board::ImageList ImageList1;
    clock::GameClock clock;
    board::Board board;
};

}  // namespace slydra::test
