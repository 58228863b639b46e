#include "app/calllog/CallFilterModel.h"

#include <QMetaObject>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/calllog/CallLogTable.h"

CallFilterModel::CallFilterModel(CellSource cell, QObject* parent)
    : QSortFilterProxyModel(parent), cell_(std::move(cell)) {}

CallFilterModel::~CallFilterModel() {
    preparing_.request_stop();
    if (preparing_.joinable()) preparing_.join();
}

void CallFilterModel::SetFilterText(std::string_view typed) {
    typed_ = std::string(typed);
    filter_.SetText(typed_);
    invalidateFilter();
}

void CallFilterModel::SetNumberForms(const NumberForms& forms) {
    if (forms.Country() == filter_.Country()) return;
    filter_ = CallFilter(forms);
    filter_.SetText(typed_);
    invalidateFilter();
    PrepareForms(forms);
}

void CallFilterModel::PrepareForms(const NumberForms& forms) {
    preparing_.request_stop();
    if (preparing_.joinable()) preparing_.join();
    const std::uint64_t preparation = ++preparation_;
    if (!forms.HasCountry() || sourceModel() == nullptr) return;
    // The numbers are copied here: the table changes on this thread only.
    std::vector<std::string> numbers;
    const auto rows = static_cast<std::size_t>(sourceModel()->rowCount());
    numbers.reserve(rows);
    for (std::size_t row = 1; row <= rows; ++row) numbers.emplace_back(cell_(CALL_LOG_NUMBER, row));
    preparing_ = std::jthread([this, forms, numbers = std::move(numbers), preparation](std::stop_token stop) {
        auto prepared = std::make_shared<const PreparedNumberForms>(forms, numbers, stop);
        if (stop.stop_requested()) return;
        // A filter that worked out a number itself meanwhile found the same
        // forms: the rows shown do not change, only what the next look costs.
        QMetaObject::invokeMethod(
            this,
            [this, prepared = std::move(prepared), preparation] {
                if (preparation != preparation_) return;
                filter_.UsePrepared(prepared);
                if (formsPrepared_) formsPrepared_();
            },
            Qt::QueuedConnection);
    });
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
