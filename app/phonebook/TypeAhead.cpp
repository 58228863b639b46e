/*
 * Searches the entry rows once in a ring, starting just after the current row and wrapping round,
 * and picks the first whose cell begins with the typed character.
 */
#include "app/phonebook/TypeAhead.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWith(std::string_view cell, char typed) {
    return !cell.empty() && LowerAscii(cell[0]) == LowerAscii(typed);
}

}  // namespace

std::optional<std::size_t> FindTypeAheadRow(std::size_t rowCount, const TypeAheadCell& cellOf, std::size_t currentRow,
                                            char typed) {
    const std::size_t entries = rowCount == 0 ? 0 : rowCount - 1;
    if (currentRow > entries) currentRow = 0;
    // Rows currentRow+1 .. entries, then 1 .. currentRow.
    for (std::size_t step = 0; step < entries; ++step) {
        // With 5 entries and currentRow 3, steps 0 to 4 give rows 4, 5, 1, 2, 3; with no entries
        // the loop never runs, so there is no modulo by zero.
        const std::size_t row = (currentRow + step) % entries + 1;
        if (BeginsWith(cellOf(row), typed)) return row;
    }
    return std::nullopt;
}
