#pragma once
#include <cstddef>

// The largest table a loaded calls.log or phonebook.log may make. Every row of
// such a table has as many cells as its widest line, so a small file of odd
// shape (one line of many TABs or commas, then many short lines) would need
// rows x columns cells: 40 KB can ask for a hundred million. A real log stays
// far below this limit (a hundred thousand calls are under a million cells);
// a file beyond it is treated as one that cannot be read.
inline constexpr std::size_t kMaxTableCells = 10'000'000;

// True when a table of `rows` by `columns` stays within kMaxTableCells.
constexpr bool TableFitsCellLimit(std::size_t rows, std::size_t columns) {
    return columns == 0 || rows <= kMaxTableCells / columns;
}
