#pragma once
// One-character type-ahead in the phone-book grid: a typed character moves
// the selection to the next entry whose text in the sort column begins with
// it. No window needed.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// The text of the searched column in table row `row` (empty where the row
// has no such column).
using TypeAheadCell = std::function<std::string_view(std::size_t row)>;

// Of a table of `rowCount` rows (the title row included), the first entry
// row below `currentRow` whose cell (as `cellOf` reads it) begins with
// `typed` (ASCII letters compared without regard to case, empty cells never
// match); when there is none below, the search goes on from row 1 up to and
// including `currentRow`. `currentRow` 0 (the title row) means no entry is
// current: every entry is searched from row 1. None when nothing matches.
std::optional<std::size_t> FindTypeAheadRow(std::size_t rowCount, const TypeAheadCell& cellOf, std::size_t currentRow,
                                            char typed);
