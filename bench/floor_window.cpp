// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least any Qt Widgets program with the game's window costs to start, hold and keep idle:
// the same window with the same labels, buttons and list at the same places and in the same
// fonts, a plain widget in place of each grid, and nothing behind them. Start-up, memory and
// idle figures of the game are read against this program's.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cmath>

namespace {

// The game lays its window out in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height) {
    const auto px = [](int t) { return static_cast<int>(std::lround(t / 15.0)); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont font(const QStringList& families, int pixels, bool bold = false) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

template <typename W>
W* place(W* widget, const QRect& rect) {
    widget->setGeometry(rect);
    return widget;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList sans{QStringLiteral("Liberation Sans")};
    const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};

    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setFixedSize(398, 413);
    window.setFont(font(sans, 11));
    QPalette grey = window.palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    window.setPalette(grey);
    window.setAutoFillBackground(true);

    auto* title = place(new QLabel(QStringLiteral("SLYDRA"), &window), twips(1710, -30, 2775, 375));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title->setFont(font(arial, 27, true));
    setTextColor(title, Qt::yellow);
    place(new QLabel(QStringLiteral("Velmorant"), &window), twips(4050, 180, 1755, 255))
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* grid1 = place(new QWidget(&window), twips(420, 390, 5100, 5100));
    grid1->setAutoFillBackground(true);
    place(new QWidget(&window), twips(420, 390, 5100, 5100))->hide();

    place(new QPushButton(QStringLiteral("Testing"), &window), twips(30, 3030, 375, 375))->hide();
    place(new QLabel(QStringLiteral("Select Picture"), &window), twips(2280, 5610, 1215, 255))
        ->setAlignment(Qt::AlignRight | Qt::AlignTop);
    place(new QPushButton(QStringLiteral("Show Pic"), &window), twips(1470, 5760, 885, 405));
    place(new QPushButton(QStringLiteral("Change Pic"), &window), twips(2370, 5760, 615, 405))
        ->hide();
    auto* close =
        place(new QPushButton(QStringLiteral("Close"), &window), twips(3570, 5760, 1185, 405));
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    place(new QPushButton(QStringLiteral("New Game"), &window), twips(4770, 5760, 1185, 405));
    auto* combo = place(new QComboBox(&window), twips(2400, 5820, 1125, 315));
    combo->addItems({QStringLiteral("balloons.html"), QStringLiteral("bird.html"),
                     QStringLiteral("elephant.html"), QStringLiteral("lighthouse.html"),
                     QStringLiteral("tulips.html")});
    combo->setCurrentIndex(1);
    auto* clock =
        place(new QLabel(QStringLiteral("00:00:00"), &window), twips(120, 5850, 1005, 285));
    clock->setFont(font(sans, 13, true));
    setTextColor(clock, Qt::red);

    window.show();
    return QApplication::exec();
}
