#include "app/phonebook/TitleSort.h"

#include "app/phonebook/PhoneBookTable.h"

bool TitleClickSortsAscending(std::size_t sortColumn, bool sortAscending, std::size_t clickedColumn,
                              bool secondaryButton) {
    if (secondaryButton) return false;
    return !(sortAscending && sortColumn == clickedColumn);
}

std::optional<std::size_t> SortFollowingEntry(PhoneBookTable& table, std::size_t column, bool ascending,
                                              std::optional<std::size_t> selectedRow) {
    if (!selectedRow || *selectedRow == 0 || *selectedRow >= table.RowCount()) {
        table.SortEntries(column, ascending);
        return std::nullopt;
    }
    // Entries carry no key, so the selected one is known by its texts and by
    // how many identical entries stand above it. The sort is stable, and
    // identical entries have equal keys in every column, so they keep their
    // order among themselves.
    const PhoneBookRow selected = table.Row(*selectedRow);
    std::size_t above = 0;
    for (std::size_t row = 1; row < *selectedRow; ++row) above += table.Row(row) == selected ? 1 : 0;

    table.SortEntries(column, ascending);

    for (std::size_t row = 1; row < table.RowCount(); ++row) {
        if (table.Row(row) != selected) continue;
        if (above == 0) return row;
        --above;
    }
    return std::nullopt;  // not reached: the sort keeps every entry
}
