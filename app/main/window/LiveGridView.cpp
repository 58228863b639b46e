#include "app/main/window/LiveGridView.h"

#include <QMouseEvent>

void LiveGridView::focusInEvent(QFocusEvent* event) {
    settingFocus_ = true;
    QTableView::focusInEvent(event);
    settingFocus_ = false;
}

void LiveGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (settingFocus_) {
        currentFromUser_ = false;
        return;
    }
    if (!current.isValid()) return;
    // Another cell of the row the user already chose is no new choice.
    const bool sameRow = previous.isValid() && previous.row() == current.row();
    if (!(sameRow && currentFromUser_)) emit UserSelectedRow(current.row());
    currentFromUser_ = true;
}

void LiveGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // A click on the very cell the focus made current changes nothing in the
    // view, but it is the user's choice.
    const QModelIndex clicked = indexAt(event->position().toPoint());
    if (clicked.isValid() && clicked == currentIndex() && !currentFromUser_) {
        currentFromUser_ = true;
        emit UserSelectedRow(clicked.row());
    }
}
