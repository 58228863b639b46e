/*
 * Checks the grid rules that need no window: which way a title click sorts, how SortFollowingEntry
 * reorders a PhoneBookTable and returns the new row of the entry that was selected, and how the
 * type-ahead picks the next row whose cell begins with a typed character. Entries are counted from
 * row 1, and in the type-ahead rows the title text sits in row 0, so a current row of 0 means no
 * entry is current.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/phonebook/PhoneBookTable.h"
#include "app/phonebook/TitleSort.h"
#include "app/phonebook/TypeAhead.h"

namespace {

// Clicking the column already sorted flips its direction, and clicking another column starts
// ascending. The secondary button sorts descending in both cases listed, whichever way the table
// was sorted before.
TEST(TitleClick, DirectionOfTheSort) {
    const struct {
        const char* name;
        std::size_t sortColumn;
        bool sortAscending;
        std::size_t clicked;
        bool secondary;
        bool ascending;
    } cases[] = {
        {"same column, sorted ascending: descending", 2, true, 2, false, false},
        {"same column, sorted descending: ascending", 2, false, 2, false, true},
        {"other column, sorted ascending: ascending", 2, true, 0, false, true},
        {"other column, sorted descending: ascending", 2, false, 0, false, true},
        {"secondary button, other column: descending", 2, false, 0, true, false},
        {"secondary button, same column sorted descending: descending", 2, false, 2, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TitleClickSortsAscending(c.sortColumn, c.sortAscending, c.clicked, c.secondary), c.ascending)
            << c.name;
    }
}

// The first pair is written into row 1 of the new table rather than inserted. Each later pair goes
// into the row that InsertEntry returns for position RowCount().
PhoneBookTable TableOf(const std::vector<std::pair<const char*, const char*>>& nameAndNumber) {
    PhoneBookTable table;
    for (std::size_t i = 0; i < nameAndNumber.size(); ++i) {
        const std::size_t row = i == 0 ? 1 : table.InsertEntry(table.RowCount());
        table.SetCell(PHONE_BOOK_NAME, row, nameAndNumber[i].first);
        table.SetCell(PHONE_BOOK_NUMBER, row, nameAndNumber[i].second);
    }
    return table;
}

TEST(TitleClick, TheSelectionFollowsItsEntry) {
    PhoneBookTable table = TableOf({{"carol", "3"}, {"alice", "1"}, {"bob", "2"}});
    // bob (row 3) goes to row 2 ascending by name and stays there descending
    // by number...
    std::optional<std::size_t> row = SortFollowingEntry(table, PHONE_BOOK_NAME, true, 3);
    // Ascending by name gives alice, bob, carol, so bob moves from row 3 to row 2. Descending by
    // number gives carol (3), bob (2), alice (1), which leaves him at row 2.
    ASSERT_EQ(row, 2u);
    EXPECT_EQ(table.Cell(PHONE_BOOK_NAME, 2), "bob");
    row = SortFollowingEntry(table, PHONE_BOOK_NUMBER, false, row);
    ASSERT_EQ(row, 2u);
    EXPECT_EQ(table.Cell(PHONE_BOOK_NAME, 2), "bob");
    // Descending by name keeps carol at row 1 and puts alice last, at row 3.
    row = SortFollowingEntry(table, PHONE_BOOK_NAME, false, 1);  // carol
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(table.Cell(PHONE_BOOK_NAME, 3), "alice");
    // ...and none stays none.
    EXPECT_EQ(SortFollowingEntry(table, PHONE_BOOK_NAME, true, std::nullopt), std::nullopt);
    // With nothing to follow, the table is still sorted, as alice back at row 1 shows.
    EXPECT_EQ(table.Cell(PHONE_BOOK_NAME, 1), "alice");
}

TEST(TitleClick, OfIdenticalEntriesTheSelectedOneIsFollowed) {
    // Two identical "x" entries: the second of them is selected, and stays
    // the second after the sort moves both.
    PhoneBookTable table = TableOf({{"x", "1"}, {"b", "1"}, {"x", "1"}, {"a", "1"}});
    // Ascending gives a, b, x, x, and the x from row 3 lands on row 4, behind the x from row 1.
    // Descending puts the pair first, and the followed x is at row 2. Identical entries therefore
    // keep their order relative to each other.
    const std::optional<std::size_t> row = SortFollowingEntry(table, PHONE_BOOK_NAME, true, 3);
    EXPECT_EQ(row, 4u);
    EXPECT_EQ(SortFollowingEntry(table, PHONE_BOOK_NAME, false, 4), 2u);
}

// The type-ahead over rows of texts, searching `column`.
std::optional<std::size_t> FindTypeAheadRow(const std::vector<std::vector<std::string>>& rows, std::size_t column,
                                            std::size_t currentRow, char typed) {
    const auto cellOf = [&](std::size_t row) -> std::string_view {
        // A row shorter than the column gives an empty cell, the same as an empty text, so a
        // column that a row lacks can never match.
        return column < rows[row].size() ? std::string_view(rows[row][column]) : std::string_view();
    };
    // The :: reaches the global function, which this wrapper's own name would otherwise hide.
    return ::FindTypeAheadRow(rows.size(), cellOf, currentRow, typed);
}

TEST(TypeAhead, FindsTheNextEntryBeginningWithTheCharacter) {
    // The search starts below the current row, wraps round to row 1 and comes to the current row
    // last. Only ASCII letters compare without regard to case.
    const std::vector<std::vector<std::string>> rows = {
        {"NAME"}, {"anna"}, {""}, {"Bert"}, {"alan"}, {"bob"}, {"\xc9mile"}, {"1st"},
    };
    const struct {
        const char* name;
        std::size_t current;
        char typed;
        std::optional<std::size_t> row;
    } cases[] = {
        {"no entry current: from row 1", 0, 'a', 1},
        {"the next one below", 1, 'a', 4},
        {"upper case matches lower case", 0, 'b', 3},
        {"lower case matches upper case", 3, 'B', 5},
        {"wraps round to row 1", 4, 'a', 1},
        {"the current row is found last", 6, '\xc9', 6},
        {"letters beyond ASCII keep their case", 0, '\xe9', std::nullopt},
        {"digits", 2, '1', 7},
        {"nothing begins with it", 3, 'z', std::nullopt},
        {"empty cells never match", 0, '\0', std::nullopt},
        {"a current row past the end searches everything", 99, 'b', 3},
    };
    for (const auto& c : cases) EXPECT_EQ(FindTypeAheadRow(rows, 0, c.current, c.typed), c.row) << c.name;
}

TEST(TypeAhead, SearchesTheGivenColumnOnly) {
    const std::vector<std::vector<std::string>> rows = {{"NAME", "NUMBER"}, {"zed", "555"}, {"5th", "123"}};
    EXPECT_EQ(FindTypeAheadRow(rows, 1, 0, '5'), 1u);
    EXPECT_EQ(FindTypeAheadRow(rows, 0, 0, '5'), 2u);
    EXPECT_EQ(FindTypeAheadRow(rows, 2, 0, '5'), std::nullopt);  // a column no row has
}

}  // namespace
