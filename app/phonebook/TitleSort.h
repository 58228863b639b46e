#pragma once
// What a click on a column title of the phone-book grid does, and how the
// grid's selection follows its entry through the sort. No window needed.
#include <cstddef>
#include <optional>

class PhoneBookTable;

// The direction a title click sorts in: descending for the secondary mouse
// button, or when the table is already sorted ascending by the clicked
// column; ascending otherwise.
bool TitleClickSortsAscending(std::size_t sortColumn, bool sortAscending, std::size_t clickedColumn,
                              bool secondaryButton);

// Sorts the entry rows of `table` by `column` and returns the row that the
// entry which was at `selectedRow` went to (none, or a row that is not an
// entry, gives none).
std::optional<std::size_t> SortFollowingEntry(PhoneBookTable& table, std::size_t column, bool ascending,
                                              std::optional<std::size_t> selectedRow);
