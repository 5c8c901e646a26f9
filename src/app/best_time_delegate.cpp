// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/best_time_delegate.h"

#include "clock/game_clock.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalBlocker>

namespace slydra::app {

// Shows a time at the right of a combo box entry by wrapping the delegate that the list's view
// already had. install() puts the wrapper in place, and showTimes() stores formatted times in the
// model under kTimeRole. From there paint() and sizeHint() pick them up, so the two halves share
// nothing but that role. Painting, sizing and editor events go to the wrapped delegate first, and
// without it only the time is drawn.
BestTimeDelegate::BestTimeDelegate(QAbstractItemDelegate* entries, QObject* parent)
    : QAbstractItemDelegate(parent), m_entries(entries) {}

void BestTimeDelegate::install(QComboBox* list) {
    QAbstractItemView* view = list->view();
    // The old delegate is read before it is replaced. A view does not own its delegate, so the
    // list does as parent. Call this once per list: a second wrapper would widen entries twice.
    view->setItemDelegate(new BestTimeDelegate(view->itemDelegate(), list));
}

void BestTimeDelegate::showTimes(QComboBox* list, const clock::BestTimes& times, int first,
                                 int last) {
    if (last < 0) {
        last = list->count() - 1;
    }
    // An empty list ends here: `last` becomes -1, below a `first` of 0.
    if (first > last) {
        return;
    }
    QAbstractItemModel* entries = list->model();
    {
        // One change for all the rows: whoever fits the list to its entries does it once.
        const QSignalBlocker quiet(entries);
        for (int row = first; row <= last; ++row) {
            const std::optional<std::int64_t> best = times.best(list->itemText(row));
            list->setItemData(
                row, best ? QVariant(clock::GameClock::formatTime(*best)) : QVariant(), kTimeRole);
        }
    }
    // Sent after the blocker's scope has closed, or it would be swallowed too and the views would
    // keep the old times.
    emit entries->dataChanged(entries->index(first, list->modelColumn()),
                              entries->index(last, list->modelColumn()), {kTimeRole});
}

int BestTimeDelegate::timeWidth(const QStyleOptionViewItem& option, const QString& time) {
    const int digit = option.fontMetrics.horizontalAdvance(QLatin1Char('0'));
    // With a digit 8 pixels wide and a time of 40, this gives 16 + 40 + 8 = 64.
    return 2 * digit + option.fontMetrics.horizontalAdvance(time) + digit;
}

void BestTimeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (m_entries) {
        m_entries->paint(painter, option, index);
    }
    const QString time = index.data(kTimeRole).toString();
    if (time.isEmpty()) {
        return;
    }
    const int margin = option.fontMetrics.horizontalAdvance(QLatin1Char('0'));
    // This margin must stay the one digit that timeWidth() counts last, or the time eats into the
    // gap after the name.
    const QRect room = option.rect.adjusted(0, 0, -margin, 0);
    painter->save();
    // The width was measured with the option's font, so the text is drawn in it too.
    painter->setFont(option.font);
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(room, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);
    painter->restore();
}

QSize BestTimeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = m_entries ? m_entries->sizeHint(option, index) : QSize();
    const QString time = index.data(kTimeRole).toString();
    if (!time.isEmpty()) {
        size.rwidth() += timeWidth(option, time);
    }
    return size;
}

bool BestTimeDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    return m_entries && m_entries->editorEvent(event, model, option, index);
}

}  // namespace slydra::app
