// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "clock/best_times.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QPointer>

namespace slydra::app {

// Draws each set's best time, as the clock shows it, at the right of its entry in the list of
// sets. The entry itself is drawn by the list's own delegate as before, and its text stays the
// set's page name, which is what the game reads.
class BestTimeDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    // Where an entry keeps the time drawn beside it; entries without one have none.
    static constexpr int kTimeRole = Qt::UserRole + 1;

    // Draws over `list`'s own delegate from now on.
    static void install(QComboBox* list);
    // Gives the entries of rows `first` to `last` (to the end when -1) their times from
    // `times`, or none, and tells the list's views once.
    static void showTimes(QComboBox* list, const clock::BestTimes& times, int first = 0,
                          int last = -1);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    BestTimeDelegate(QAbstractItemDelegate* entries, QObject* parent);
    // The room the time takes at the right: a gap after the name, the time, a margin.
    static int timeWidth(const QStyleOptionViewItem& option, const QString& time);

    QPointer<QAbstractItemDelegate> m_entries;
};

}  // namespace slydra::app
