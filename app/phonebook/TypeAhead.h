#pragma once
// One-character type-ahead in the phone-book grid: a typed character moves
// the selection to the next entry whose text in the sort column begins with
// it. No window needed.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The first entry row below `currentRow` whose cell in `column` begins with
// `typed` (ASCII letters compared without regard to case, empty cells never
// match); when there is none below, the search goes on from row 1 up to and
// including `currentRow`. `currentRow` 0 (the title row) means no entry is
// current: every entry is searched from row 1. None when nothing matches.
std::optional<std::size_t> FindTypeAheadRow(const std::vector<std::vector<std::string>>& rows, std::size_t column,
                                            std::size_t currentRow, char typed);
