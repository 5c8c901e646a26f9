// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Memory over many set choices: the real window with its views, choosing the shipped sets in
// turn through the list's own handler, each deal painted on the board and in the preview. Prints
// the resident set size after 0, 10, 100 and every further hundred choices, up to the number
// asked for (300 unless told):
//   choices=300 rss_kib=41234

#include "app/frm_main.h"
#include "app/qt_platform.h"
#include "pictures/picture_library.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// The game's own platform, minus the one thing a benchmark cannot have: a message box that
// waits for a player.
class BenchPlatform : public slydra::app::QtPlatform {
public:
    void showMessage(const QString&, slydra::MessageIcon, const QString&) override {}
    void showDetailedMessage(const QString&, slydra::MessageIcon, const QString&,
                             const QString&) override {}
    void beep() override {}
};

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int choices = argc > 1 ? std::atoi(argv[1]) : 300;
    BenchPlatform platform;
    // No player's library: the figures are for the shipped sets alone.
    slydra::app::Frm_Main form(platform, QStringLiteral(SLYDRA_SOURCE_DIR), QString());
    platform.setDialogParent(&form);
    form.show();
    QApplication::processEvents();

    const int sets = form.Combo1->count();
    if (sets == 0) {
        std::fprintf(stderr, "no picture sets under %s\n", SLYDRA_SOURCE_DIR);
        return 1;
    }
    std::printf("choices=0 rss_kib=%ld\n", residentKiB());
    for (int i = 1; i <= choices; ++i) {
        form.Combo1->setCurrentIndex(i % sets);
        form.Combo1_Click();
        form.Grid1View->repaint();
        form.Command5_MouseDown();
        form.Grid2View->repaint();
        form.Command5_MouseUp();
        QApplication::processEvents();
        if (i == 10 || i % 100 == 0 || i == choices) {
            std::printf("choices=%d rss_kib=%ld\n", i, residentKiB());
            std::fflush(stdout);
        }
    }
    return 0;
}
