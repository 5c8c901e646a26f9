// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/grid_view.h"

#include "pictures/tile_picture.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace slydra::app {

namespace {

constexpr int kTwipsPerPixel = 15;
const QColor kGridLines(0xC0, 0xC0, 0xC0);
const QColor kOutsideCells(0x80, 0x80, 0x80);
// A row is never lower than the grid's own text needs.
constexpr int kDefaultRowTwips = 240;
constexpr int kLegiblePixels = 4;

// The grid line takes the last column and row of pixels of every cell.
QRect insideGridLines(const QRect& cell) {
    return cell.adjusted(0, 0, -1, -1);
}

int pixels(int twips) {
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

// A band `width` pixels wide just inside `rect`.
void fillBand(QPainter& painter, const QRect& rect, int width, const QColor& colour) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), width), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom() - width + 1, rect.width(), width), colour);
    painter.fillRect(QRect(rect.left(), rect.top() + width, width, rect.height() - 2 * width),
                     colour);
    painter.fillRect(
        QRect(rect.right() - width + 1, rect.top() + width, width, rect.height() - 2 * width),
        colour);
}

// Half of the picture's light taken away, or half the way to white added.
constexpr int kVeilAlpha = 128;
// A channel that moves by this much is plainly changed to the eye.
constexpr int kPlainChange = 40;

// Whether a dark veil changes more of the pixels in the band `width` pixels wide just inside
// `image` plainly than a light one would. A dark veil halves each channel, a light one halves
// its distance to white.
bool darkerVeilShowsMore(const QImage& image, int width) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = rgb.rect().adjusted(width, width, -width, -width);
    int darkened = 0;
    int lightened = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (inside.contains(x, y)) {
                continue;
            }
            const QRgb p = line[x];
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            darkened += high / 2 >= kPlainChange ? 1 : 0;
            lightened += (255 - low) / 2 >= kPlainChange ? 1 : 0;
        }
    }
    return darkened >= lightened;
}

}  // namespace

GridView::GridView(board::Grid& model, const QStringList& fontFamilies, QWidget* parent)
    : QWidget(parent), m_model(model), m_fontFamilies(fontFamilies) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_model.setObserver(this);
    appearanceChanged();
}

GridView::~GridView() {
    m_model.setObserver(nullptr);
}

QColor GridView::toQColor(board::Color color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QRect GridView::cellRect(int row, int col) const {
    const int rowHeight = pixels(std::max(m_model.RowHeightMin(), kDefaultRowTwips));
    int x = 0;
    for (int c = 0; c < col; ++c) {
        x += pixels(m_model.ColWidth(c));
    }
    return QRect(x, row * rowHeight, pixels(m_model.ColWidth(col)), rowHeight);
}

bool GridView::cellAt(const QPoint& pos, int* row, int* col) const {
    for (int r = 0; r < board::Grid::kRows; ++r) {
        for (int c = 0; c < board::Grid::kCols; ++c) {
            if (cellRect(r, c).contains(pos)) {
                *row = r;
                *col = c;
                return true;
            }
        }
    }
    return false;
}

// A deal changes cells some ten thousand times while the board is hidden, and at start-up
// before the window is shown; Qt ignores updates of a widget that is not visible and paints it
// whole when it is shown, so the cell rectangles are not even worked out then.
void GridView::cellChanged(int row, int col) {
    if (!isVisible()) {
        return;
    }
    update(cellRect(row, col));
    tellScreenReaders(row, col);
}

void GridView::tellScreenReaders(int row, int col) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
    if (!grid || grid->childCount() != board::Grid::kRows * board::Grid::kCols) {
        return;
    }
    if (QAccessibleInterface* cell = grid->child(row * board::Grid::kCols + col)) {
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Nothing on the view shows the current cell: the mark follows the blank's empty text, and a
// slide repaints both of its cells as their texts change.
void GridView::currentCellChanged(int, int) {}

void GridView::appearanceChanged() {
    setGeometry(pixels(m_model.Left()), pixels(m_model.Top()), pixels(m_model.Width()),
                pixels(m_model.Height()));
    if (m_model.FontSize() != m_fontPoints) {
        m_fontPoints = m_model.FontSize();
        m_cellFont = QFont();
        m_cellFont.setFamilies(m_fontFamilies);
        // Points at 96 dots per inch, the size the board was laid out for.
        m_cellFont.setPixelSize(std::max(1, int(std::lround(m_fontPoints * 96.0 / 72.0))));
    }
    if (isHidden() == m_model.Visible()) {
        // A deal hides the board for a moment, and Qt hands the focus of a hidden widget to the
        // next control; the board takes it back when it shows again, so the keys keep working.
        if (!m_model.Visible()) {
            m_refocusWhenShown = hasFocus();
        }
        setVisible(m_model.Visible());
        if (m_model.Visible() && m_refocusWhenShown) {
            m_refocusWhenShown = false;
            setFocus();
        }
        // The cells a deal changed while the board was hidden have new names.
        for (int r = 0; m_model.Visible() && r < board::Grid::kRows; ++r) {
            for (int c = 0; c < board::Grid::kCols; ++c) {
                tellScreenReaders(r, c);
            }
        }
    }
    update();
}

void GridView::setBlankMarked(bool marked) {
    m_blankMarked = marked;
    update();
}

bool GridView::shownInACell(board::PictureRef picture) const {
    for (int r = 0; r < board::Grid::kRows; ++r) {
        for (int c = 0; c < board::Grid::kCols; ++c) {
            if (m_model.cell(r, c).picture == picture) {
                return true;
            }
        }
    }
    return false;
}

const QPixmap& GridView::scaledPicture(board::PictureRef picture, const QSize& size) {
    // Pictures are scaled once per cell size in the screen's own pixels, not at every repaint,
    // and straight from the tile's finest pixels to the screen's, so that nothing is scaled
    // twice: at a device pixel ratio of 2 a 70-pixel tile is smoothed to 132 pixels rather than
    // to 66 and then doubled, and a 140-pixel tile keeps its detail.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (pixels != m_scaledFor) {
        m_scaled.clear();
        m_scaledFor = pixels;
    }
    takeScaling(pixels);
    auto it = m_scaled.find(picture);
    if (it == m_scaled.end()) {
        // A picture no cell shows any more is not drawn again until a deal or a set brings it
        // back, when it is scaled anew: the cache holds at most the pictures on the grid, so it
        // does not grow with every set the player chooses.
        m_scaled.removeIf([this](QHash<board::PictureRef, QPixmap>::iterator entry) {
            return !shownInACell(entry.key());
        });
        QPixmap pixmap;
        if (const auto* tile = dynamic_cast<const pictures::TilePicture*>(picture)) {
            pixmap = QPixmap::fromImage(
                tile->image().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
        }
        it = m_scaled.insert(picture, pixmap);
    }
    return *it;
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), kOutsideCells);
    painter.setFont(m_cellFont);
    for (int r = 0; r < board::Grid::kRows; ++r) {
        for (int c = 0; c < board::Grid::kCols; ++c) {
            const QRect outer = cellRect(r, c);
            if (!outer.intersects(event->rect())) {
                continue;
            }
            const QRect inner = insideGridLines(outer);
            const board::Cell& cell = m_model.cell(r, c);
            painter.fillRect(inner, toQColor(cell.backColor));
            const QPixmap* picture = nullptr;
            if (cell.picture) {
                picture = &scaledPicture(cell.picture, inner.size());
                painter.drawPixmap(inner.topLeft(), *picture);
            }
            // A number a few pixels high cannot be read; drawn, it would only leave a speck.
            if (!cell.text.isEmpty() && m_cellFont.pixelSize() >= kLegiblePixels) {
                painter.setPen(toQColor(cell.foreColor));
                painter.drawText(inner, Qt::AlignCenter, cell.text);
            }
            painter.setPen(kGridLines);
            painter.drawLine(outer.topRight(), outer.bottomRight());
            painter.drawLine(outer.bottomLeft(), outer.bottomRight());
            if (m_blankMarked && cell.text.isEmpty()) {
                drawMark(painter, inner, picture, toQColor(cell.backColor));
            }
        }
    }
}

void GridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Scaling the pictures takes a few milliseconds. Started on other threads once the window
    // has been asked onto the screen, it overlaps the display server's work of mapping it, and
    // the first paint finds them ready; the paint scales whatever is still missing, so nothing
    // depends on this.
    QTimer::singleShot(0, this, &GridView::startScaling);
}

void GridView::startScaling() {
    if (!isVisible() || m_scaling.isValid()) {
        return;
    }
    // Every cell of a grid sized as the game sizes its grids takes pictures of one size; the
    // paint scales for any cell of another.
    const QSize logical = insideGridLines(cellRect(0, 0)).size();
    const QSize pixels = (QSizeF(logical) * devicePixelRatioF()).toSize();
    m_scalingPictures = picturesToScale(logical, pixels);
    if (m_scalingPictures.isEmpty()) {
        return;
    }
    // Taken here, on the window's thread: a built-in picture decodes when first asked. The
    // threads get copies of the pixels and nothing else of the view's.
    QList<QImage> images;
    for (const board::PictureRef picture : m_scalingPictures) {
        images.append(static_cast<const pictures::TilePicture*>(picture)->image());
    }
    m_scalingFor = pixels;
    m_scaling = QtConcurrent::mapped(images, [pixels](const QImage& image) {
        return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

QList<board::PictureRef> GridView::picturesToScale(const QSize& logical,
                                                   const QSize& pixels) const {
    QList<board::PictureRef> missing;
    for (int r = 0; r < board::Grid::kRows; ++r) {
        for (int c = 0; c < board::Grid::kCols; ++c) {
            const board::PictureRef picture = m_model.cell(r, c).picture;
            const bool scaled = pixels == m_scaledFor && m_scaled.contains(picture);
            if (dynamic_cast<const pictures::TilePicture*>(picture) && !scaled &&
                insideGridLines(cellRect(r, c)).size() == logical && !missing.contains(picture)) {
                missing.append(picture);
            }
        }
    }
    return missing;
}

void GridView::takeScaling(const QSize& pixels) {
    if (!m_scaling.isValid()) {
        return;
    }
    const QList<QImage> scaled = std::exchange(m_scaling, {}).results();
    const QList<board::PictureRef> pictures = std::exchange(m_scalingPictures, {});
    if (m_scalingFor != pixels) {
        return;  // the cells changed size meanwhile
    }
    const qreal ratio = devicePixelRatioF();
    for (qsizetype i = 0; i < scaled.size(); ++i) {
        // A deal meanwhile may have taken a picture off the grid; the cache keeps only the shown.
        if (shownInACell(pictures[i])) {
            QPixmap pixmap = QPixmap::fromImage(scaled[i]);
            pixmap.setDevicePixelRatio(ratio);
            m_scaled.insert(pictures[i], pixmap);
        }
    }
}

void GridView::drawMark(QPainter& painter, const QRect& inner, const QPixmap* picture,
                        const QColor& background) const {
    // Two lines, one dark and one light, so that one of them stands out on any picture, also on
    // one of the desktop's own highlight colour; inside them the picture is veiled, darker or
    // lighter, whichever changes more of it. The middle of the picture is left as it is, so the
    // set's last tile can still be told under the mark.
    QImage band;
    if (picture && !picture->isNull()) {
        band = picture->toImage();
    } else {
        band = QImage(1, 1, QImage::Format_RGB32);
        band.fill(background);
    }
    const int bandPixels = int(std::lround(kMarkWidth * band.devicePixelRatio()));
    const QColor veil = darkerVeilShowsMore(band, bandPixels) ? QColor(0, 0, 0, kVeilAlpha)
                                                              : QColor(255, 255, 255, kVeilAlpha);
    fillBand(painter, inner, kMarkWidth, veil);
    fillBand(painter, inner, 2 * kMarkLineWidth, Qt::white);
    fillBand(painter, inner, kMarkLineWidth, Qt::black);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The clicked cell becomes current as the button goes down; the click is reported when it
    // comes up on the same cell.
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    int row = 0;
    int col = 0;
    if (cellAt(event->position().toPoint(), &row, &col)) {
        m_model.setRow(row);
        m_model.setCol(col);
        m_pressedRow = row;
        m_pressedCol = col;
    }
}

// A double click is one click: its second press neither moves the current cell nor makes a
// second click when the button comes up.
void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // The keypad's arrows count too; with Ctrl, Alt or Shift held a key means something else.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    std::optional<board::SlideDirection> direction;
    switch (event->key()) {
        case Qt::Key_Left:
            direction = board::SlideDirection::Left;
            break;
        case Qt::Key_Right:
            direction = board::SlideDirection::Right;
            break;
        case Qt::Key_Up:
            direction = board::SlideDirection::Up;
            break;
        case Qt::Key_Down:
            direction = board::SlideDirection::Down;
            break;
        default:
            break;
    }
    if (!direction || !plain || !arrowPressed) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    arrowPressed(*direction);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    int row = 0;
    int col = 0;
    const bool same = event->button() == Qt::LeftButton && m_pressedRow >= 0 &&
                      cellAt(event->position().toPoint(), &row, &col) && row == m_pressedRow &&
                      col == m_pressedCol;
    m_pressedRow = -1;
    if (same && clicked) {
        clicked();
    }
}

}  // namespace slydra::app
