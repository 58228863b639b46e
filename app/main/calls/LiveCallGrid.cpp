/*
 * Stores the grid as rows of text cells and reports each cell write and each row insert to the
 * observer, if one is set; SetHeaders writes row 0 through SetCell, so every header write is
 * reported too.
 */
#include "app/main/calls/LiveCallGrid.h"

#include <utility>

namespace {

constexpr const char* kHeaders[kLiveColumns] = {"Date", "Time", "Call", "Number", "Name", "Company", "Duration"};

}  // namespace

LiveCallGrid::LiveCallGrid() : rows_(2, std::vector<std::string>(kLiveColumns)) {}

const std::string& LiveCallGrid::Cell(std::size_t column, std::size_t row) const {
    return rows_.at(row).at(column);
}

void LiveCallGrid::SetCell(std::size_t column, std::size_t row, std::string text) {
    rows_.at(row).at(column) = std::move(text);
    // at() throws on a bad cell before this line, so the observer only hears of writes that
    // happened.
    if (observer_ != nullptr) observer_->CellChanged(column, row);
}

void LiveCallGrid::InsertRowAt1() {
    if (observer_ != nullptr) observer_->RowAboutToBeInserted(1);
    rows_.insert(rows_.begin() + 1, std::vector<std::string>(kLiveColumns));
    if (observer_ != nullptr) observer_->RowInserted(1);
}

void LiveCallGrid::SetHeaders() {
    for (std::size_t c = 0; c < kLiveColumns; ++c) SetCell(c, 0, kHeaders[c]);
}
