// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace slydra::clock {

// The game clock: whether a game is on, when it started, and the caption of the clock label,
// which only the tick writes.
class GameClock {
public:
    explicit GameClock(Platform& platform) : m_platform(platform) {}

    bool GameOn = false;
    // Reading of the platform's monotonic clock when the current game started.
    std::int64_t StartSecs = 0;

    // The player's first click after a deal or a win.
    void start();
    void Timer1_Timer();
    // Writes secs as hours, minutes and seconds into the clock label's caption.
    void FindTime(std::int64_t secs);
    static QString formatTime(std::int64_t secs);

    const QString& caption() const { return m_caption; }
    // The seconds the caption shows.
    std::int64_t shownSeconds() const { return m_shownSecs; }
    // Called with every caption written, so the window can show it.
    std::function<void(const QString&)> captionChanged;

private:
    Platform& m_platform;
    QString m_caption = QStringLiteral("00:00:00");
    std::int64_t m_shownSecs = 0;
};

}  // namespace slydra::clock
