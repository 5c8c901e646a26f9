// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads one tile with the address space capped a little above what the process uses already,
// and prints why it did not load, or "loaded":
//   slydra_tile_reader_capped WARM_UP_TILE TILE HEADROOM_KIB
// The warm-up tile, small, is read first so that the decoder is loaded before the cap.

#include "pictures/picture_library.h"

#include <QFile>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdlib>

namespace {

long addressSpaceKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QTextStream out(stdout);
    if (argc != 4) {
        out << "usage: WARM_UP_TILE TILE HEADROOM_KIB\n";
        return 2;
    }
    const slydra::pictures::PictureLibrary library{QString()};
    if (!library.readTileFile(QFile::decodeName(argv[1]))) {
        out << "the warm-up tile did not load\n";
        return 2;
    }
    const long used = addressSpaceKiB();
    if (used < 0) {
        out << "no /proc/self/status\n";
        return 2;
    }
    const rlim_t limit = rlim_t(used + std::atol(argv[3])) * 1024;
    const rlimit cap{limit, limit};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) {
        out << "cannot cap the address space\n";
        return 2;
    }
    const slydra::pictures::TileRead tile = library.readTileFile(QFile::decodeName(argv[2]));
    out << (tile ? QStringLiteral("loaded") : tile.reason) << '\n';
    return 0;
}
