#pragma once
// The call-log grid's rows that the user's filter text finds, over the
// model of the whole call log. Rows keep the log's order; a row that comes in
// while a filter is set is shown only when it is found. The table is read as
// it is: the filter never changes it.
#include <QSortFilterProxyModel>
#include <cstddef>
#include <functional>
#include <string_view>

#include "app/calllog/CallFilter.h"

class CallFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // `cell` gives the call log's text at a column and a table row (row 1 is
    // the source model's row 0).
    using CellSource = std::function<std::string_view(std::size_t column, std::size_t tableRow)>;

    explicit CallFilterModel(CellSource cell, QObject* parent = nullptr);

    // The text the user typed (Windows-1252).
    void SetFilterText(std::string_view typed);
    // How numbers are compared; the text typed stays.
    void SetNumberForms(const NumberForms& forms);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CellSource cell_;
    std::string typed_;
    CallFilter filter_;
};
