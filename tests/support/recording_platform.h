// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <random>

namespace slydra::test {

struct RecordedMessage {
    QString prompt;
    MessageIcon icon;
    QString title;
    QString details;  // empty when the box has none
};

// The platform for tests: counts beeps, keeps messages instead of blocking on a modal box, has
// a clock that only moves by hand, and draws from a seeded generator or a queue of fixed draws.
class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(std::uint32_t seed = 1) : m_engine(seed) {}

    void beep() override { ++beeps; }
    void showMessage(const QString& prompt, MessageIcon icon, const QString& title) override {
        showDetailedMessage(prompt, icon, title, QString());
    }
    void showDetailedMessage(const QString& prompt, MessageIcon icon, const QString& title,
                             const QString& details) override {
        messages.append({prompt, icon, title, details});
        if (onMessage) {
            onMessage();
        }
    }
    void setMousePointer(MousePointer p) override {
        pointer = p;
        pointerHistory.append(p);
    }
    std::int64_t SecondsSinceEpoch() override { return now; }
    void reseedFromTimer() override {
        ++reseeds;
        if (onReseed) {
            onReseed();
        }
    }
    double drawUniform() override {
        ++draws;
        if (!fixedDraws.empty()) {
            const double u = fixedDraws.front();
            fixedDraws.pop_front();
            return u;
        }
        return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
    }

    int beeps = 0;
    QList<RecordedMessage> messages;
    MousePointer pointer = MousePointer::Default;
    QList<MousePointer> pointerHistory;
    std::int64_t now = 1000;
    int reseeds = 0;
    int draws = 0;
    // Draws handed out first, in order, before the generator takes over.
    std::deque<double> fixedDraws;
    // Runs inside the modal box, as the player would act while it is open.
    std::function<void()> onMessage;
    // Runs at every re-seed, so a test can watch a deal between its steps.
    std::function<void()> onReseed;

private:
    std::mt19937 m_engine;
};

}  // namespace slydra::test
