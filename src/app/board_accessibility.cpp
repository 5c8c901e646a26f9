// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/board_accessibility.h"

#include "app/frm_main.h"
#include "app/grid_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace slydra::app {

namespace {

// Tells assistive tools about the game through Qt's accessibility interfaces. Qt hands an object
// to gameInterface(), which answers with an AccessibleGrid for a grid view and an
// AccessibleGameWindow for the main window. A board's grid makes its cells when they are first
// asked for, registers them with Qt and keeps their ids until it is destroyed. Names, places and
// visibility are worked out at each question from the widgets and the grid model, so a slide
// leaves nothing here to refresh.
constexpr int kRows = board::Grid::kRows;
constexpr int kCols = board::Grid::kCols;

// One cell of the board. It holds no state of its own: its name is read from the grid model each
// time it is asked for, so it follows every slide.
class AccessibleBoardCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    AccessibleBoardCell(GridView* view, int row, int col) : m_view(view), m_row(row), m_col(col) {}

    // The cell is registered apart from the widget and may be asked about after it is gone; the
    // guarded pointer then turns null and the cell reports itself invalid.
    bool isValid() const override { return !m_view.isNull(); }
    // A cell has no QObject behind it, which is why the grid must register it by id instead of
    // letting Qt find it through an object.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // The name is the one text a cell has; a request for a description or a value gets an
        // empty string.
        if (!m_view || t != QAccessible::Name) {
            return QString();
        }
        return accessibleCellName(m_view->model().TextMatrix(m_row, m_col));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_view) {
            return QRect();
        }
        const QRect cell = m_view->cellRect(m_row, m_col);
        // Screen readers work in screen coordinates while cellRect() answers in the view's own, so
        // the corner is mapped and the size kept.
        return QRect(m_view->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !m_view || !m_view->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the table part is the second base and lies at another address than
        // `this`, and a void pointer carries no type to correct that later.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<GridView> m_view;
    int m_row;
    int m_col;
};

// A grid view. The board, the view that marks the blank, is a table of its 25 cells; the
// preview is one picture, the whole one. Which of the two a view is, is asked each time: the
// interface may be made before the window has told the view what it shows.
class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleGrid(GridView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    // Registered cells belong to Qt's cache, not to this object, so they are given back here by
    // id. An id of 0 marks a cell that was never made.
    ~AccessibleGrid() override {
        for (QAccessible::Id id : m_cellIds) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    // The cast holds because the constructor accepts nothing but a GridView.
    GridView* view() const { return static_cast<GridView*>(widget()); }
    bool isBoard() const { return view()->blankMarked(); }

    QAccessible::Role role() const override {
        return isBoard() ? QAccessible::Table : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override {
        // A name set on the widget itself wins, and then its description comes from the widget as
        // well.
        if (!widget()->accessibleName().isEmpty() ||
            (t != QAccessible::Name && t != QAccessible::Description)) {
            return QAccessibleWidget::text(t);
        }
        if (t == QAccessible::Name) {
            return isBoard() ? QStringLiteral("Board") : QStringLiteral("Whole picture");
        }
        return isBoard() ? QStringLiteral("The arrow keys slide the tile beside the blank into it")
                         : QString();
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The preview must not offer the table interface, or a reader would find rows and columns
        // in something that presents itself as a picture without children.
        if (type == QAccessible::TableInterface && isBoard()) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return isBoard() ? kRows * kCols : 0; }
    QAccessibleInterface* child(int index) const override {
        if (!isBoard() || index < 0 || index >= kRows * kCols) {
            return nullptr;
        }
        // Children are numbered row by row: with 5 columns, index 7 is row 1, column 2, which
        // cellAt() turns back into slot 1 * 5 + 2 = 7.
        return cellAt(index / kCols, index % kCols);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; isBoard() && i < kRows * kCols; ++i) {
            // Compares with cells already registered and makes none: a cell that does not exist
            // yet cannot be the one passed in. For the preview the loop never starts and the
            // answer is -1.
            if (m_cellIds[std::size_t(i)] != 0 &&
                QAccessible::accessibleInterface(m_cellIds[std::size_t(i)]) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // `x` and `y` are screen coordinates, as the cells' rectangles are. A point outside every
        // cell gives null.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* cell = child(i);
            if (cell && cell->rect().contains(x, y)) {
                return cell;
            }
        }
        return nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= kRows || column < 0 || column >= kCols) {
            return nullptr;
        }
        // A reference into the array, so that the id assigned below is remembered. Asking again
        // for the same place then yields the same interface, which indexOfChild() relies on when
        // it compares pointers.
        QAccessible::Id& id = m_cellIds[std::size_t(row * kCols + column)];
        if (id == 0) {
            // Registering hands the new cell to Qt, which keeps it until the destructor asks for
            // its deletion.
            id = QAccessible::registerAccessibleInterface(
                new AccessibleBoardCell(view(), row, column));
        }
        return QAccessible::accessibleInterface(id);
    }
    int columnCount() const override { return kCols; }
    int rowCount() const override { return kRows; }
    // The board has no selection: the counts and lists from here on are empty, and requests to
    // select or unselect are refused with false.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to update: the slots stand for places on a board of fixed size, and a cell's text is
    // read when asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Mutable because cellAt() is const in Qt's interface yet fills the slots on demand. The
    // braces start them all at 0, meaning not made.
    mutable std::array<QAccessible::Id, kRows * kCols> m_cellIds{};
};

// The window, a frame named by its title, listing only the controls on show: the hidden
// "Testing" and "Change Pic" buttons and the preview, hidden but while "Show Pic" is held, are
// nothing to a screen reader.
class AccessibleGameWindow : public QAccessibleWidget {
public:
    explicit AccessibleGameWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    // Count, index and child all go through shownChildren(), so they agree with each other as long
    // as no control is shown or hidden in between.
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren();
        // An index obtained earlier can be out of range by now, since hiding a control shortens
        // the list and moves those after it down by one.
        if (index < 0 || index >= shown.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        // A hidden control is not in the list and gives -1. So does an interface without a widget,
        // such as a board cell, whose object is null.
        return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // isHidden() is asked rather than !isVisible(): a child counts as invisible while its
            // window is not shown, but as hidden only by its own setting. Child dialogs are
            // windows of their own and are left out.
            if (child && !child->isWindow() && !child->isHidden()) {
                shown.append(child);
            }
        }
        return shown;
    }
};

// The factory Qt calls with an object that needs an interface. Null for other objects lets Qt go
// on to its remaining factories, so ordinary buttons and labels keep their usual interfaces.
QAccessibleInterface* gameInterface(const QString&, QObject* object) {
    if (auto* view = qobject_cast<GridView*>(object)) {
        return new AccessibleGrid(view);
    }
    if (auto* window = qobject_cast<Frm_Main*>(object)) {
        return new AccessibleGameWindow(window);
    }
    return nullptr;
}

}  // namespace

void installGameAccessibility() {
    // A function's static is initialised once, so later calls do not install the factory again. Qt
    // keeps an interface once made, so a widget asked about before this would stay with its plain
    // one.
    static const bool installed = [] {
        QAccessible::installFactory(gameInterface);
        return true;
    }();
    (void)installed;
}

// The text "12" becomes "tile 12".
QString accessibleCellName(const QString& text) {
    // The blank is the cell without a number.
    return text.isEmpty() ? QStringLiteral("blank") : QStringLiteral("tile ") + text;
}

}  // namespace slydra::app
