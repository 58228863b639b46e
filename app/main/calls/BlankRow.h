#pragma once
#include <algorithm>
#include <string>
#include <vector>

// True when every cell of `row` is empty, as in the one row a new table
// starts with: only such a row is filled in place by the next call. A row
// that holds anything, even without a date, is a call and keeps its place.
inline bool IsBlankRow(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); });
}
