// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_main.h"
#include "app/qt_platform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("slydra"));
    QApplication::setDesktopFileName(QStringLiteral("slydra"));

    slydra::app::QtPlatform platform;
    slydra::app::Frm_Main form(platform, slydra::pictures::PictureLibrary::programFolder(),
                               slydra::pictures::PictureLibrary::playerFolder());
    platform.setDialogParent(&form);
    form.show();
    return QApplication::exec();
}
