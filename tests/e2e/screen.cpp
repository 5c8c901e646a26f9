// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"

#include <QHash>
#include <QStringList>

#include <cstdlib>
#include <limits>

namespace slydra::e2e {

namespace {

// Smooth scaling by the game and by the test may round a few channels differently; a wrong
// tile differs by far more than this.
constexpr double kSameTile = 6.0;
constexpr int kSameColour = 12;
// Cells are compared inside a margin: the blank's mark, in a band just inside its edge, does not
// belong to the picture. Tiles alike in the middle (a flat sky) are told apart by their edges, so
// a cell is first compared all but a few pixels of its edge, and only a cell that matches no tile
// that way, the blank, by its middle.
QRect inside(int margin) {
    return QRect(margin, margin, kCellPicture - 2 * margin, kCellPicture - 2 * margin);
}
const QRect kCompared = inside(4);
const QRect kMiddle = inside(8);

int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

QRect cellOnScreen(QPoint client, int row, int col) {
    return QRect(client + kBoardOrigin + QPoint(col * kCellPitch, row * kCellPitch),
                 QSize(kCellPicture, kCellPicture));
}

QPoint cellCentre(QPoint client, int row, int col) {
    return cellOnScreen(client, row, col).topLeft() + QPoint(kCellPicture / 2, kCellPicture / 2);
}

double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) {
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += colourDistance(p[col], q[col]);
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

std::vector<QImage> cellPictures(const QString& tilesFolder, const QString& set) {
    std::vector<QImage> tiles;
    for (int k = 1; k <= kCells; ++k) {
        const QImage tile(tilesFolder +
                          QStringLiteral("/%1_%2.gif").arg(set).arg(k, 2, 10, QLatin1Char('0')));
        tiles.push_back(
            tile.scaled(kCellPicture, kCellPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32));
    }
    return tiles;
}

Tiles readBoard(const QImage& shot, QPoint client, const std::vector<QImage>& tiles) {
    Tiles board{};
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            const QImage cell = shot.copy(cellOnScreen(client, row, col));
            int& seen = board[std::size_t(row * kSide + col)];
            for (const QRect& compared : {kCompared, kMiddle}) {
                double best = kSameTile;
                for (std::size_t k = 0; k < tiles.size(); ++k) {
                    const double difference =
                        meanDifference(cell.copy(compared), tiles[k].copy(compared));
                    if (difference < best) {
                        best = difference;
                        seen = int(k) + 1;
                    }
                }
                if (seen != 0) {
                    break;
                }
            }
        }
    }
    return board;
}

Tiles readFlatBoard(const QImage& shot, QPoint client, const std::vector<QColor>& colours) {
    Tiles board{};
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            // The colour most of the cell shows: the hidden tile number still leaves a speck at
            // the centre, and the blank has its mark.
            const QImage cell = shot.copy(cellOnScreen(client, row, col)).copy(kMiddle);
            QHash<QRgb, int> counts;
            for (int y = 0; y < cell.height(); ++y) {
                for (int x = 0; x < cell.width(); ++x) {
                    ++counts[cell.pixel(x, y)];
                }
            }
            QRgb seen = 0;
            int most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > most) {
                    most = it.value();
                    seen = it.key();
                }
            }
            int best = kSameColour;
            for (std::size_t k = 0; k < colours.size(); ++k) {
                const int distance = colourDistance(seen, colours[k].rgb());
                if (distance < best) {
                    best = distance;
                    board[std::size_t(row * kSide + col)] = int(k) + 1;
                }
            }
        }
    }
    return board;
}

QString describe(const Tiles& tiles) {
    QStringList rows;
    for (int row = 0; row < kSide; ++row) {
        QStringList cells;
        for (int col = 0; col < kSide; ++col) {
            cells << QString::number(tiles[std::size_t(row * kSide + col)]);
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" / "));
}

std::vector<Band> darkBands(const QImage& image, int darkerThan) {
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < darkerThan) {
                if (left < 0) {
                    left = x;
                }
                right = x;
            }
        }
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back({y, y, left, right});
            inBand = true;
        } else {
            Band& band = bands.back();
            band.bottom = y;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        }
    }
    return bands;
}

}  // namespace slydra::e2e
