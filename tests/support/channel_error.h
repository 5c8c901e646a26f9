// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace slydra::test {

// How far two opaque images of equal size lie apart, channel by channel.
struct ChannelError {
    int max = 0;      // worst single channel of any pixel
    double mean = 0;  // over all channels of all pixels
};

inline ChannelError channelError(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    ChannelError e;
    long long sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                e.max = std::max(e.max, std::abs(d));
                sum += std::abs(d);
            }
        }
    }
    e.mean = double(sum) / (3.0 * x.width() * x.height());
    return e;
}

}  // namespace slydra::test
