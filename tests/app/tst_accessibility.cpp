// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_main.h"
#include "support/app_window.h"
#include "support/fixture_library.h"
#include "support/recording_platform.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace slydra;
using app::Frm_Main;

namespace {

// The player's library is an empty folder beside the program's.
struct Window : test::AppWindow {
    explicit Window(const QString& folder)
        : test::AppWindow(folder, folder + QStringLiteral("/player")) {}
};

QString expectedName(const board::Grid& grid, int row, int col) {
    const QString text = grid.TextMatrix(row, col);
    return text.isEmpty() ? QStringLiteral("blank") : QStringLiteral("tile ") + text;
}

QStringList namesOf(QAccessibleTableInterface* table) {
    QStringList names;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            names << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)"));
        }
    }
    return names;
}

}  // namespace

// What a screen reader reads of the game, through Qt's accessibility interfaces: the window as a
// frame named "Form1" with only the controls on show, the board as a table of 5 x 5 cells named
// by the tiles they hold, and the names following every slide.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void theWindowListsOnlyWhatIsShown() {
        QTemporaryDir dir;
        test::FixtureLibrary(dir.path()).addSet(QStringLiteral("bird"), 1);
        Window w(dir.path());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.form.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Form1"));

        // The objects listed, each found again at its own index.
        const auto listed = [&] {
            QList<QObject*> objects;
            for (int i = 0; i < window->childCount(); ++i) {
                QAccessibleInterface* child = window->child(i);
                objects << (child && window->indexOfChild(child) == i ? child->object() : nullptr);
            }
            return objects;
        };
        QList<QObject*> objects = listed();
        QVERIFY(!objects.contains(nullptr));
        for (QObject* shown : std::initializer_list<QObject*>{
                 w->Grid1View, w->Command1, w->Command2, w->Command5, w->Combo1, w->Label2}) {
            QVERIFY2(objects.contains(shown), qPrintable(shown->objectName()));
        }
        for (QObject* hidden :
             std::initializer_list<QObject*>{w->Command3, w->Command4, w->Grid2View}) {
            QVERIFY2(!objects.contains(hidden), qPrintable(hidden->objectName()));
        }
        // Held, "Show Pic" shows the preview, one picture over the board.
        w->Command5_MouseDown();
        objects = listed();
        w->Command5_MouseUp();
        QVERIFY(objects.contains(w->Grid2View));
        QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(w->Grid2View);
        QCOMPARE(preview->role(), QAccessible::Graphic);
        QCOMPARE(preview->childCount(), 0);
        QVERIFY(!preview->tableInterface());
    }

    void theBoardIsATableOfTheTiles() {
        QTemporaryDir dir;
        test::FixtureLibrary(dir.path()).addSet(QStringLiteral("bird"), 1);
        Window w(dir.path());
        w->show();
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(w->Grid1View);
        QVERIFY(board);
        QCOMPARE(board->role(), QAccessible::Table);
        QCOMPARE(board->text(QAccessible::Name), QStringLiteral("Board"));
        QAccessibleTableInterface* table = board->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(board->childCount(), 25);

        QStringList expected;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                expected << expectedName(w->Grid1, r, c);
                QAccessibleInterface* cell = table->cellAt(r, c);
                QCOMPARE(cell->role(), QAccessible::Cell);
                QCOMPARE(cell->tableCellInterface()->rowIndex(), r);
                QCOMPARE(cell->tableCellInterface()->columnIndex(), c);
                QCOMPARE(board->child(r * 5 + c), cell);
                QCOMPARE(board->indexOfChild(cell), r * 5 + c);
                QCOMPARE(cell->parent(), board);
                QCOMPARE(board->childAt(cell->rect().center().x(), cell->rect().center().y()),
                         cell);
            }
        }
        const QStringList before = namesOf(table);
        QCOMPARE(before, expected);
        QCOMPARE(before.count(QStringLiteral("blank")), 1);
        for (int k = 1; k <= 24; ++k) {
            QCOMPARE(before.count(QStringLiteral("tile %1").arg(k)), 1);
        }

        // A slide by a key: the blank and the tile change places in the names too. (Qt tells a
        // screen reader of the change only where one listens, on a real accessibility bus.)
        const int blank = int(before.indexOf(QStringLiteral("blank")));
        const bool fromTheRight = blank % 5 < 4;
        const int tile = fromTheRight ? blank + 1 : blank - 1;
        QTest::keyClick(w->Grid1View, fromTheRight ? Qt::Key_Left : Qt::Key_Right);
        QStringList after = before;
        after.swapItemsAt(blank, tile);
        QCOMPARE(namesOf(table), after);

        // And after a deal they are the new board's.
        w->Command1_Click();
        expected.clear();
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                expected << expectedName(w->Grid1, r, c);
            }
        }
        QCOMPARE(namesOf(table), expected);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
