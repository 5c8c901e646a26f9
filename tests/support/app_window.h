// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/frm_main.h"
#include "support/recording_platform.h"

#include <QString>

#include <memory>

namespace slydra::test {

// The game's window on a recording platform, with both libraries named by the test, never found
// in the home of whoever runs it.
struct AppWindow {
    explicit AppWindow(const QString& folder, const QString& playerFolder = QString())
        : form(std::make_unique<app::Frm_Main>(platform, folder, playerFolder)) {}
    RecordingPlatform platform;
    std::unique_ptr<app::Frm_Main> form;
    app::Frm_Main* operator->() { return form.get(); }
};

}  // namespace slydra::test
