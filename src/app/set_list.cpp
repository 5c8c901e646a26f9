// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/set_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace slydra::app {

namespace {

// Keeps a drop-down list's popup wide enough for its entries and its wheel from changing the
// choice by accident. The width is measured again whenever the model reports rows added or
// removed, a reset or changed data, while an event filter owned by the list handles the wheel.
void fitDropDown(QComboBox* list) {
    QAbstractItemView* popup = list->view();
    int width = popup->sizeHintForColumn(0) + 2 * popup->frameWidth();
    if (list->count() > list->maxVisibleItems()) {
        width += popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup);
    }
    popup->setMinimumWidth(std::max(width, list->width()));
}

// Owned by the list it watches.
class WheelOnlyWithFocus : public QObject {
public:
    explicit WheelOnlyWithFocus(QComboBox* list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // True ends the event here, before the list sees it; false lets it through.
        return watched == m_list && event->type() == QEvent::Wheel && !m_list->hasFocus();
    }

private:
    QComboBox* m_list;
};

}  // namespace

void fitDropDownToEntries(QComboBox* list) {
    const auto fit = [list] { fitDropDown(list); };
    QAbstractItemModel* entries = list->model();
    QObject::connect(entries, &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(entries, &QAbstractItemModel::rowsRemoved, list, fit);
    QObject::connect(entries, &QAbstractItemModel::modelReset, list, fit);
    QObject::connect(entries, &QAbstractItemModel::dataChanged, list, fit);
}

void takeWheelOnlyWithFocus(QComboBox* list) {
    // Strong focus leaves out focus by wheel, which would otherwise let the turn itself open the
    // filter's gate.
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(new WheelOnlyWithFocus(list));
}

}  // namespace slydra::app
