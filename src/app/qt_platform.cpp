// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/qt_platform.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>

namespace slydra::app {

namespace {

constexpr QSize kUnbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

// A message box fixes its size again each time it lays itself out, the first time as it is shown.
class GameMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        acceptSizesFromTheDesktop(this);
        return handled;
    }
};

}  // namespace

bool desktopSizesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void acceptSizesFromTheDesktop(QWidget* window) {
    if (desktopSizesWindows() && window->maximumSize() != kUnbounded) {
        window->setMaximumSize(kUnbounded);
    }
}

QtPlatform::QtPlatform() : m_engine(std::random_device{}()) {}

void QtPlatform::beep() {
    QApplication::beep();
}

QString QtPlatform::displayText(const QString& prompt) {
    QString text = prompt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void QtPlatform::showMessage(const QString& prompt, MessageIcon icon, const QString& title) {
    showDetailedMessage(prompt, icon, title, QString());
}

void QtPlatform::showDetailedMessage(const QString& prompt, MessageIcon icon, const QString& title,
                                     const QString& details) {
    GameMessageBox box(
        icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information, title,
        displayText(prompt), QMessageBox::Ok, m_dialogParent);
    box.setTextFormat(Qt::PlainText);
    // Shown in a box of its own that scrolls, behind the box's "Show Details..." button.
    box.setDetailedText(details);
    // A busy pointer set around the work that failed must not hide the box's own pointer.
    const bool busy = m_busy;
    if (busy) {
        setMousePointer(MousePointer::Default);
    }
    box.exec();
    if (busy) {
        setMousePointer(MousePointer::Hourglass);
    }
}

void QtPlatform::setMousePointer(MousePointer pointer) {
    // The pointer is one setting, not a stack: setting the hourglass twice needs one reset.
    const bool busy = pointer == MousePointer::Hourglass;
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

std::int64_t QtPlatform::SecondsSinceEpoch() {
    // Monotonic, so a game's time never goes backwards or jumps with the wall clock.
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void QtPlatform::reseedFromTimer() {
    // Mixing the timer in only ever moves the generator forward, so two re-seeds within the
    // same timer value still give different draws.
    using namespace std::chrono;
    const auto ticks = steady_clock::now().time_since_epoch().count();
    m_engine.discard(static_cast<unsigned long long>(ticks & 3));
}

double QtPlatform::drawUniform() {
    // 53 random bits scaled into [0, 1): unlike some library distributions this can never
    // round up to 1, which would stretch the walk or draw a fifth direction.
    const std::uint64_t a = m_engine() >> 5;
    const std::uint64_t b = m_engine() >> 6;
    return static_cast<double>(a * 67108864 + b) / 9007199254740992.0;
}

}  // namespace slydra::app
