// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QComboBox;

namespace slydra::app {

// What the list of sets does beyond a plain drop-down list. Each takes effect for the life of
// the list, whatever it holds later.

// The closed list keeps its width; its drop-down is as wide as the longest entry in it, a
// scroll bar's width more where it scrolls.
void fitDropDownToEntries(QComboBox* list);

// A wheel turned over the closed list would choose another set and deal, throwing the game
// away: the list takes the wheel only once the player has given it the focus.
void takeWheelOnlyWithFocus(QComboBox* list);

}  // namespace slydra::app
