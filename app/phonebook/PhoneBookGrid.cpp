#include "app/phonebook/PhoneBookGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/windows/QtText.h"

PhoneBookGrid::PhoneBookGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->hide();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { emit TitleClicked(column, false); });
    // The header only reports primary-button clicks; the secondary button
    // is caught on its way in.
    horizontalHeader()->viewport()->installEventFilter(this);
}

void PhoneBookGrid::MoveToRow(int row) {
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = model() != nullptr ? model()->index(row, column) : QModelIndex();
    if (!target.isValid()) return;
    setCurrentIndex(target);
    scrollTo(target);
}

void PhoneBookGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (focusArriving_ || !current.isValid()) return;
    emit CurrentRowMoved(current.row());
}

void PhoneBookGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    // Clicking the cell that the focus made current moves nothing, but it
    // selects that row: the user's choice all the same.
    if (focusArriving_ || selected.isEmpty() || !currentIndex().isValid()) return;
    emit CurrentRowMoved(currentIndex().row());
}

void PhoneBookGrid::focusInEvent(QFocusEvent* event) {
    // Qt makes the first cell current when a view without a current cell
    // gets the focus; that is no choice of the user's.
    focusArriving_ = true;
    QTableView::focusInEvent(event);
    focusArriving_ = false;
}

void PhoneBookGrid::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!command && text.size() == 1 && text.at(0).isPrint()) {
        const std::string typed = FromQString(text);
        if (typed.size() == 1) {
            emit CharacterTyped(typed[0]);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void PhoneBookGrid::keyboardSearch(const QString&) {
    // The phone book's one-character search replaces Qt's own.
}

bool PhoneBookGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const int column = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (column >= 0) emit TitleClicked(column, true);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
