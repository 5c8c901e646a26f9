// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock/game_clock.h"

namespace slydra::clock {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// At least two digits, more when the number needs them, a minus sign before the digits.
QString twoDigits(std::int64_t n) {
    const QString digits =
        QString::number(n < 0 ? -static_cast<quint64>(n) : static_cast<quint64>(n));
    return (n < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(2, QLatin1Char('0'));
}

}  // namespace

void GameClock::start() {
    GameOn = true;
    StartSecs = m_platform.SecondsSinceEpoch();
}

void GameClock::Timer1_Timer() {
    if (!GameOn) {
        return;
    }
    FindTime(m_platform.SecondsSinceEpoch() - StartSecs);
}

QString GameClock::formatTime(std::int64_t secs) {
    // Minutes and hours are floored; the seconds and minutes remainders keep the sign of the
    // count, so a negative count shows a sign in every field.
    const std::int64_t m = floorDiv(secs, 60);
    const std::int64_t s = secs % 60;
    const std::int64_t h = floorDiv(m, 60);
    const std::int64_t mm = m % 60;
    return twoDigits(h) + QLatin1Char(':') + twoDigits(mm) + QLatin1Char(':') + twoDigits(s);
}

void GameClock::FindTime(std::int64_t secs) {
    m_shownSecs = secs;
    m_caption = formatTime(secs);
    if (captionChanged) {
        captionChanged(m_caption);
    }
}

}  // namespace slydra::clock
