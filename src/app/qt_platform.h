// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QPointer>
#include <QWidget>

#include <random>

namespace slydra::app {

// The desktop's own services: the system beep, a real modal message box, the application-wide
// busy pointer, a monotonic clock and a generator seeded once from the system.
class QtPlatform : public Platform {
public:
    QtPlatform();

    // Message boxes are shown over this window.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    void beep() override;
    void showMessage(const QString& prompt, MessageIcon icon, const QString& title) override;
    void setMousePointer(MousePointer pointer) override;
    std::int64_t SecondsSinceEpoch() override;
    void reseedFromTimer() override;
    double drawUniform() override;

    // A lone carriage return is a line break in the game's messages; Qt's labels want a line feed.
    static QString displayText(const QString& prompt);

private:
    QPointer<QWidget> m_dialogParent;
    bool m_busy = false;
    std::mt19937 m_engine;
};

}  // namespace slydra::app
