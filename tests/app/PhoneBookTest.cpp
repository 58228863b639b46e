/*
 * These tests check the phone-book table. Row 0 holds the ten column titles and entries start at
 * row 1, so a new book already holds one blank entry. Book() fills rows in order and Names() reads
 * the name column back. The cases cover exact lookup by number, dialled-number matching that
 * ignores spaces and dashes, where rows are inserted and deleted, stable sorting that ignores
 * ASCII case, the replacement of line breaks in cells, and PhoneBookRow keeping its saved line in
 * step with its cells.
 */
#include "app/phonebook/PhoneBookTable.h"

#include <gtest/gtest.h>

#include "app/phonebook/CommaText.h"

namespace {

// A table whose entry rows hold the given (name, number) pairs, in order.
PhoneBookTable Book(std::initializer_list<std::pair<const char*, const char*>> entries) {
    PhoneBookTable table;
    // row counts the entries filled so far, and it is also the row the next pair goes to once it
    // has been incremented.
    std::size_t row = 0;
    for (const auto& [name, number] : entries) {
        // The first pair fills the blank entry that a new table already has. Each later pair first
        // appends a row at RowCount(), so three pairs fill rows 1, 2 and 3.
        if (row > 0) table.InsertEntry(table.RowCount());
        ++row;
        table.SetCell(PHONE_BOOK_NAME, row, name);
        table.SetCell(PHONE_BOOK_NUMBER, row, number);
    }
    return table;
}

std::vector<std::string> Names(const PhoneBookTable& table) {
    std::vector<std::string> names;
    // Starting at 1 skips the title row.
    for (std::size_t r = 1; r < table.RowCount(); ++r) names.emplace_back(table.Cell(PHONE_BOOK_NAME, r));
    return names;
}

TEST(PhoneBookTable, ANewBookHasTheTitlesAndOneEmptyEntry) {
    PhoneBookTable table;
    EXPECT_EQ(table.ColumnCount(), 10u);
    EXPECT_EQ(table.Entry(0), (PhoneBookEntry{"NAME", "NUMBER", "COMPANY", "ADDRESS 1", "ADDRESS 2", "TOWN",
                                               "COUNTY", "POSTCODE", "NOTE1", "NOTE2"}));
    EXPECT_EQ(table.EntryCount(), 1u);
    // PhoneBookEntry(10) is an entry of ten empty fields, which is the blank entry of a new book.
    EXPECT_EQ(table.Entry(1), PhoneBookEntry(10));
}

TEST(PhoneBookTable, FindEntryByNumberIsExact) {
    // The rows are Spaced=1, Plain=2, Twin=3 and Empty=4. The lookup compares bytes exactly and
    // returns -1 when no row matches.
    const PhoneBookTable table = Book({{"Spaced", "01632 960123"}, {"Plain", "01632960123"}, {"Twin", "01632960123"},
                                       {"Empty", ""}});
    const struct {
        const char* number;
        int row;
    } cases[] = {
        {"01632960123", 2},  // the first of two equal numbers
        {"01632 960123", 1},
        {"1632960123", -1},
        {"01632960123 ", -1},
        {"", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(table.FindEntryByNumber(c.number), c.row) << c.number;
    // A new book's blank entry has an empty number, so searching for "" finds row 1.
    EXPECT_EQ(PhoneBookTable().FindEntryByNumber(""), 1);  // the empty entry of a new book
}

// An entry matches when its digits, with spaces and dashes removed, begin the dialled text. In the
// "last wins" case, rows 1 ("01632 960123") and 2 ("01632") both match "01632960123", and row 2 is
// returned because it comes later. A number with no digits becomes empty once stripped; since an
// empty prefix would match everything, such a number must not match.
TEST(PhoneBookTable, MatchDialledNumberIgnoresSpacesAndDashesAndTheLastMatchWins) {
    const struct {
        const char* name;
        PhoneBookTable table;
        const char* dialled;
        int row;
    } cases[] = {
        {"spaces", Book({{"A", "01632 960 123"}}), "01632960123", 1},
        {"dashes", Book({{"A", "01632-960-123"}}), "01632960123", 1},
        {"a prefix of the dialled digits", Book({{"A", "01632"}}), "01632960123", 1},
        {"longer than the dialled text", Book({{"A", "01632960123"}}), "01632", -1},
        {"different digits", Book({{"A", "01633"}}), "01632960123", -1},
        {"last in table order wins", Book({{"A", "01632 960123"}, {"B", "01632"}, {"C", "999"}}), "01632960123", 2},
        // The blank entry of a new book lies last: it must not take the name.
        {"a number without digits names nothing", Book({{"A", "777"}, {"B", " - "}}), "7771", 1},
        {"an empty number names nothing", Book({{"A", ""}}), "777", -1},
        {"nothing dialled", Book({{"A", "1"}}), "", -1},
    };
    // The tables in the cases are const, so MatchDialledNumber has to be callable on a const
    // table.
    for (const auto& c : cases) EXPECT_EQ(c.table.MatchDialledNumber(c.dialled), c.row) << c.name;
}

TEST(PhoneBookTable, InsertEntryPutsAnEmptyRowAtThePosition) {
    PhoneBookTable table = Book({{"Only", "1"}});
    // The new empty row takes position 1 and pushes "Only" down to row 2.
    EXPECT_EQ(table.InsertEntry(1), 1u);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"", "Only"}));  // the old entry is not overwritten
    // Position 0 is moved to 1, which keeps the titles in row 0. The table then has rows 0 to 3.
    EXPECT_EQ(table.InsertEntry(0), 1u);                              // never above the titles
    // A position past the end appends at the old RowCount (4), which gives five rows.
    EXPECT_EQ(table.InsertEntry(99), 4u);                             // past the end: appended
    EXPECT_EQ(table.RowCount(), 5u);
    EXPECT_EQ(table.Cell(0, 0), "NAME");
}

TEST(PhoneBookTable, DeleteEntryKeepsOneRow) {
    PhoneBookTable table = Book({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    // Deleting B from rows A=1, B=2, C=3 moves C up to row 2.
    table.DeleteEntry(2);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"A", "C"}));
    table.DeleteEntry(1);
    table.DeleteEntry(1);  // the only entry: emptied, not removed
    EXPECT_EQ(table.EntryCount(), 1u);
    EXPECT_EQ(table.Entry(1), PhoneBookEntry(10));
    // Row 0 holds the titles and row 2 does not exist, so both are out of range.
    EXPECT_THROW(table.DeleteEntry(0), std::out_of_range);
    EXPECT_THROW(table.DeleteEntry(2), std::out_of_range);
}

// Names are compared byte by byte after ASCII letters are lower-cased, with bytes treated as
// unsigned. For example, "_x" (0x5F), "Ax" (compared as "ax", 0x61) and "[x" (0x5B) sort as "[x",
// "_x", "Ax". The bytes 0xC9 and 0xE9 are not folded together and sort after all ASCII.
TEST(PhoneBookTable, SortEntries) {
    const struct {
        const char* name;
        std::vector<const char*> before;
        bool ascending;
        std::vector<std::string> after;
    } cases[] = {
        {"ASCII case ignored", {"bob", "Alice", "alan", "Bert"}, true, {"alan", "Alice", "Bert", "bob"}},
        {"a prefix first, the empty name before all", {"abc", "ab", "", "a"}, true, {"", "a", "ab", "abc"}},
        {"bytes above 0x7F after ASCII, not lower-cased", {"\xc9mile", "zed", "\xe9mile"}, true,
         {"zed", "\xc9mile", "\xe9mile"}},
        {"characters below 'a' sort by their lowered byte", {"_x", "Ax", "[x"}, true, {"[x", "_x", "Ax"}},
        {"descending", {"b", "a", "c"}, false, {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        PhoneBookTable table;
        // This fills the table the same way Book() does, but only the name column.
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            if (i > 0) table.InsertEntry(table.RowCount());
            table.SetCell(PHONE_BOOK_NAME, i + 1, c.before[i]);
        }
        table.SortEntries(PHONE_BOOK_NAME, c.ascending);
        EXPECT_EQ(Names(table), c.after) << c.name;
        // Sorting moves only the entry rows; the titles stay in row 0.
        EXPECT_EQ(table.Cell(0, 0), "NAME") << c.name;
    }
}

TEST(PhoneBookTable, SortingKeepsEqualNamesInTheirOrderBothWays) {
    // The numbers mark the original order of names that are equal when case is ignored: Smith=1,
    // adams=2, SMITH=3, smith=4, Adams=5.
    PhoneBookTable table = Book({{"Smith", "1"}, {"adams", "2"}, {"SMITH", "3"}, {"smith", "4"}, {"Adams", "5"}});
    auto numbers = [&] {
        std::string s;
        for (std::size_t r = 1; r < table.RowCount(); ++r) s += table.Cell(PHONE_BOOK_NUMBER, r);
        return s;
    };
    table.SortEntries(PHONE_BOOK_NAME, true);
    // Ascending puts the adams group {2,5} before the smith group {1,3,4}, and each group keeps
    // its order.
    EXPECT_EQ(numbers(), "25134");
    table.SortEntries(PHONE_BOOK_NAME, false);
    // Descending reverses the groups but not the members within a group, which gives 1,3,4 then
    // 2,5.
    EXPECT_EQ(numbers(), "13425");
    // The table remembers the column and direction of the last sort.
    EXPECT_EQ(table.SortColumn(), 0u);
    EXPECT_FALSE(table.SortAscending());
    table.SortEntries(PHONE_BOOK_NUMBER, true);
    EXPECT_EQ(numbers(), "12345");
    // The ten columns are 0 to 9, so column 10 throws.
    EXPECT_THROW(table.SortEntries(10, true), std::out_of_range);
}

TEST(PhoneBookTable, AFieldCannotHoldALineBreak) {
    PhoneBookTable table;
    // The 14 bytes include an embedded NUL. The \r, \n and \0 each become a space, which gives
    // "one two three ".
    table.SetCell(PHONE_BOOK_NOTE1, 1, std::string("one\rtwo\nthree\0", 14));
    EXPECT_EQ(table.Cell(PHONE_BOOK_NOTE1, 1), "one two three ");
}

// A row keeps its cells and the line a save writes for them in one block:
// quoted and unquoted cells side by side, before and after a change.
TEST(PhoneBookRow, CellsReadBackAndTheLineIsTheirCommaText) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", ""},
        {"Smith", "01632 960123"},
        {"a,b", "plain", "say \"hi\"", "", "x y"},
        {"plain", "", "\"", ",", "end"},
        {"", "", "quoted last,"},
        {std::string("\x01tab\there"), "caf\xe9"},
    };
    for (const auto& cells : cases) {
        SCOPED_TRACE(WriteCommaText(cells));
        PhoneBookRow row(cells);
        EXPECT_EQ(row.Texts(), cells);
        EXPECT_EQ(row.Line(), WriteCommaText(cells));
        if (cells.empty()) continue;

        // The first cell changes to a text with a comma, which needs quotes, and the last changes
        // to a plain text, so the quoting of both cells flips.
        std::vector<std::string> changed = cells;
        changed.front() = "now, quoted";
        changed.back() = "now plain";
        // With a single cell, both Set calls hit index 0 and the later one wins, so the expected
        // value becomes the plain text.
        if (cells.size() == 1) changed.front() = "now plain";
        row.Set(0, changed.front());
        row.Set(cells.size() - 1, changed.back());
        EXPECT_EQ(row.Texts(), changed);
        EXPECT_EQ(row.Line(), WriteCommaText(changed));

        // Growing the row by two adds empty cells, and the saved line must gain their empty
        // fields.
        row.Resize(cells.size() + 2);
        changed.resize(cells.size() + 2);
        EXPECT_EQ(row.Texts(), changed);
        EXPECT_EQ(row.Line(), WriteCommaText(changed));
        // A row that was changed in place must equal a row built fresh from the same cells.
        EXPECT_EQ(row, PhoneBookRow(changed));
    }
}

}  // namespace
