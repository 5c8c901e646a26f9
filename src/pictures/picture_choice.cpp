// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_choice.h"

namespace slydra::pictures {

PictureChoice::PictureChoice(const PictureLibrary& library, board::ImageList& imageList1,
                             board::Board& board, const board::Grid& grid1,
                             const board::Grid& grid2, Platform& platform)
    : m_library(library),
      m_imageList1(imageList1),
      m_board(board),
      m_grid1(grid1),
      m_grid2(grid2),
      m_platform(platform) {}

bool PictureChoice::load(const QString& prefix, const QString& setName) {
    // Every tile is read and checked before the image list changes, so a broken set leaves the
    // board, the clock and the pictures in play exactly as they were.
    std::optional<SetLoadFailure> passedOver;
    if (const auto failure = m_library.loadWholeSet(m_imageList1, prefix, setName, &passedOver)) {
        m_platform.setMousePointer(MousePointer::Default);
        m_platform.showMessage(PictureLibrary::failureMessage(setName, *failure),
                               MessageIcon::Warning, QStringLiteral("Slydra"));
        return false;
    }
    PicSetName = prefix;
    m_pageName = setName;
    if (passedOver) {
        m_platform.setMousePointer(MousePointer::Default);
        m_platform.showMessage(m_library.passedOverMessage(setName, *passedOver),
                               MessageIcon::Warning, QStringLiteral("Slydra"));
    }
    return true;
}

void PictureChoice::deal() {
    m_board.Shuffle();
    // The set that was in play has moved behind position 25 and left the grids with this deal.
    m_imageList1.releaseHidden({&m_grid1, &m_grid2});
}

bool PictureChoice::Combo1_Click(const QString& entry) {
    m_platform.setMousePointer(MousePointer::Hourglass);
    if (!load(PictureLibrary::prefixFor(entry), entry)) {
        return false;
    }
    m_platform.setMousePointer(MousePointer::Default);
    deal();
    return true;
}

bool PictureChoice::Command4_Click() {
    const QString next = PicSetName == QLatin1String("bird_") ? QStringLiteral("elephant_")
                                                              : QStringLiteral("bird_");
    if (!load(next, next.chopped(1) + QStringLiteral(".html"))) {
        return false;
    }
    deal();
    return true;
}

}  // namespace slydra::pictures
