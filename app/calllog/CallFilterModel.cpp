#include "app/calllog/CallFilterModel.h"

#include <string>
#include <utility>

#include "app/calllog/CallLogTable.h"

CallFilterModel::CallFilterModel(CellSource cell, QObject* parent)
    : QSortFilterProxyModel(parent), cell_(std::move(cell)) {}

void CallFilterModel::SetFilterText(std::string_view typed) {
    typed_ = std::string(typed);
    filter_.SetText(typed_);
    invalidateFilter();
}

void CallFilterModel::SetNumberForms(const NumberForms& forms) {
    filter_ = CallFilter(forms);
    filter_.SetText(typed_);
    invalidateFilter();
}

bool CallFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    if (filter_.Empty()) return true;
    const auto row = static_cast<std::size_t>(sourceRow) + 1;
    // Each text is copied before the next is read: a cell's text needs to
    // stay valid only until the table is read again.
    const std::string number(cell_(CALL_LOG_NUMBER, row));
    const std::string name(cell_(CALL_LOG_NAME, row));
    return filter_.Matches(number, name, cell_(CALL_LOG_COMPANY, row));
}
