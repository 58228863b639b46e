#include "app/phonebook/TypeAhead.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWith(const std::vector<std::string>& row, std::size_t column, char typed) {
    return column < row.size() && !row[column].empty() && LowerAscii(row[column][0]) == LowerAscii(typed);
}

}  // namespace

std::optional<std::size_t> FindTypeAheadRow(const std::vector<std::vector<std::string>>& rows, std::size_t column,
                                            std::size_t currentRow, char typed) {
    const std::size_t entries = rows.empty() ? 0 : rows.size() - 1;
    if (currentRow > entries) currentRow = 0;
    // Rows currentRow+1 .. entries, then 1 .. currentRow.
    for (std::size_t step = 0; step < entries; ++step) {
        const std::size_t row = (currentRow + step) % entries + 1;
        if (BeginsWith(rows[row], column, typed)) return row;
    }
    return std::nullopt;
}
