#pragma once
// The call-log grid's rows that the user's filter text finds, over the
// model of the whole call log. Rows keep the log's order; a row that comes in
// while a filter is set is shown only when it is found. The table is read as
// it is: the filter never changes it. With a country, the other written forms
// of the log's numbers are worked out on a worker thread as soon as the
// country is given, so that the first digits typed find them ready.
#include <QSortFilterProxyModel>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

#include "app/calllog/CallFilter.h"

class CallFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // `cell` gives the call log's text at a column and a table row (row 1 is
    // the source model's row 0).
    using CellSource = std::function<std::string_view(std::size_t column, std::size_t tableRow)>;

    explicit CallFilterModel(CellSource cell, QObject* parent = nullptr);
    ~CallFilterModel() override;

    // The text the user typed (Windows-1252).
    void SetFilterText(std::string_view typed);
    // How numbers are compared; the text typed stays. Nothing changes when
    // the country is the one in use.
    void SetNumberForms(const NumberForms& forms);
    // Called on this object's thread once the forms worked out on the
    // worker are in use.
    void OnFormsPrepared(std::function<void()> prepared) { formsPrepared_ = std::move(prepared); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Starts working out the forms of the numbers the source model holds now.
    void PrepareForms(const NumberForms& forms);

    CellSource cell_;
    std::string typed_;
    CallFilter filter_;
    std::function<void()> formsPrepared_;
    // Which preparation is the latest: an older one that ends late is dropped.
    std::uint64_t preparation_ = 0;
    // Last: stopped and joined before anything it posts to goes.
    std::jthread preparing_;
};
