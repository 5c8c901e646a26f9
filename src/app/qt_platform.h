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
    void showDetailedMessage(const QString& prompt, MessageIcon icon, const QString& title,
                             const QString& details) override;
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

// Whether the desktop, not the window, has the last word on a top-level window's size. A Wayland
// compositor may maximise or fullscreen any window (weston on a key; Qt's own title bar there
// draws a maximise button whatever the window's flags say) and then ends the connection of a
// client whose window does not take exactly the size it was given.
bool desktopSizesWindows();

// Where the desktop sizes windows, lets a fixed-size `window` take any size from its own upwards,
// so that a maximised or fullscreen window cannot end the program. Its contents stay where they
// are; whatever is added shows the window's background. Elsewhere the size stays fixed.
void acceptSizesFromTheDesktop(QWidget* window);

}  // namespace slydra::app
