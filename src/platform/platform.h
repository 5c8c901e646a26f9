// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <cstdint>

namespace slydra {

// Mouse pointer shapes the game asks for.
enum class MousePointer { Default = 0, Hourglass = 11 };

enum class MessageIcon { Information, Warning };

// Everything the game needs of the desktop it runs on. The program uses the Qt-backed
// services; tests use a recording one that counts beeps, keeps message texts instead of
// blocking, moves its clock by hand and fixes the random draws.
class Platform {
public:
    virtual ~Platform() = default;

    virtual void beep() = 0;
    // Modal: returns once the player has closed the box.
    virtual void showMessage(const QString& prompt, MessageIcon icon, const QString& title) = 0;
    // The same, with a longer text that the box shows only when the player asks for it.
    virtual void showDetailedMessage(const QString& prompt, MessageIcon icon, const QString& title,
                                     const QString& details) = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;
    // Whole seconds on a clock that never goes backwards and never jumps with the wall clock.
    virtual std::int64_t SecondsSinceEpoch() = 0;
    // Mixes the system timer into the generator; never puts it back into an earlier state.
    virtual void reseedFromTimer() = 0;
    // A draw, uniform in [0, 1).
    virtual double drawUniform() = 0;
};

}  // namespace slydra
