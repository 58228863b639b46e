/*
 * Checks how a phone book moves between bytes and table, through OpenPhoneBookAtStartup,
 * LoadFromText, Serialise and SavePhoneBook, against golden files and texts built here. As the
 * tests build it, a book is made of optional settings lines (GenerelSettings, FontColSettings,
 * FontRowSettings, UserSettings, taken only in that order), then a layout line, a title line and
 * entry rows, each ending in CRLF. Files live in a TempFolder per test. A scoped FileSizeLimit
 * makes a save fail, and a directory at the book's path makes the file unreadable.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/files/UserError.h"
#include "app/phonebook/PhoneBookTable.h"
#include "tests/app/FileLimit.h"
#include "tests/app/Golden.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Work area for every load; in Layouts a saved window of exactly this size comes back maximised.
constexpr WorkArea kScreen{1920, 1040};
// Ten quoted font fields follow the keyword, one per column of the ten-column default book.
const std::string kFonts10 = std::string("FontColSettings") + [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += ",\"clBlack,0,0,0,clBlack\"";
    return s;
}();
// All four settings lines in their required order, with the flag off and no font row or user
// values.
const std::string kSettingsLines = "GenerelSettings,0\r\n" + kFonts10 + "\r\nFontRowSettings\r\nUserSettings\r\n";
const std::string kTitleLine = "NAME,NUMBER,COMPANY,\"ADDRESS 1\",\"ADDRESS 2\",TOWN,COUNTY,POSTCODE,NOTE1,NOTE2\r\n";
// Width, height, ten column widths, then left and top; the same numbers the Layouts cases show as
// the designed size and place.
const std::string kLayout10 = "623,375,200,200,200,200,200,200,200,200,200,200,93,122\r\n";

// Starts at row 1 because row 0 is the title row, so only entry cells are returned.
std::vector<std::string> Column(const PhoneBookTable& table, std::size_t column) {
    std::vector<std::string> cells;
    for (std::size_t r = 1; r < table.RowCount(); ++r) cells.emplace_back(table.Cell(column, r));
    return cells;
}

// With no file at the path, start-up gives no notice and writes a fresh book matching the new-book
// golden file.
TEST(PhoneBookFile, ANewBookIsWrittenAtFirstStart) {
    TempFolder dir;
    const std::string path = dir.File(kPhoneBookFileName);
    PhoneBookTable table;
    PhoneBookLayout layout;
    EXPECT_FALSE(OpenPhoneBookAtStartup(table, path, layout, kScreen).has_value());
    EXPECT_EQ(ReadFile(path), Golden("phonebook_new.log"));
}

// Loading the golden file fills the table and layout, and saving them must rewrite exactly the
// same bytes.
TEST(PhoneBookFile, TheGoldenFileRoundTripsByteForByte) {
    TempFolder dir;
    const std::string path = dir.File(kPhoneBookFileName);
    WriteFile(path, Golden("phonebook.log"));
    PhoneBookTable table;
    PhoneBookLayout layout;
    EXPECT_FALSE(OpenPhoneBookAtStartup(table, path, layout, kScreen).has_value());

    EXPECT_TRUE(table.GeneralFlag());
    EXPECT_EQ(table.UserSettings(), (std::vector<std::string>{"sort", "two words"}));
    // Window 700x420, ten column widths, left 40, top 30, not maximised.
    EXPECT_EQ(layout, (PhoneBookLayout{700, 420, {180, 120, 150, 100, 100, 80, 80, 70, 90, 90}, 40, 30, false}));
    // The comma inside "Bloggs, Joe" and the 0xE9 byte must survive the field quoting unchanged.
    EXPECT_EQ(Column(table, PHONE_BOOK_NAME), (std::vector<std::string>{"Anna", "Bloggs, Joe", "Caf\xe9"}));
    EXPECT_EQ(table.Cell(PHONE_BOOK_COMPANY, 2), "Acme \"Best\" Ltd");
    EXPECT_EQ(table.Cell(PHONE_BOOK_NOTE1, 2), "tab\there");
    EXPECT_EQ(table.Cell(PHONE_BOOK_NOTE2, 3), "last");

    EXPECT_FALSE(table.SavePhoneBook(path, layout).has_value());
    EXPECT_EQ(ReadFile(path), Golden("phonebook.log"));
}

// The tests' phone books come from a writer of their own: what it writes
// from entries must load as those entries, and the program must save it
// back byte for byte (entries in name order, as a load sorts them).
TEST(PhoneBookFile, ABookWrittenFromItsEntriesLoadsAsThemAndIsSavedBackByteForByte) {
    // Entries shorter than ten columns test the padding; the empty name of the first entry is what
    // makes these entries already lie in name order.
    const testsupport::PhoneBookFile book{
        .entries = {{"", "9"},
                    {"Bloggs, Joe", "0161 496-0123", "Acme \"Best\" Ltd"},
                    {"Caf\xe9", "01632960333", "", "", "", "", "", "", "tab\there", "last"}},
        .layout = "700,420,180,120,150,100,100,80,80,70,90,90,40,30",
        .generalFlag = true,
        .userSettings = {"sort", "two words"}};
    PhoneBookTable table;
    PhoneBookLayout layout;
    ASSERT_TRUE(table.LoadFromText(book.Text(), &layout, kScreen));
    ASSERT_EQ(table.EntryCount(), book.entries.size());
    for (std::size_t i = 0; i < book.entries.size(); ++i) {
        PhoneBookEntry expected = book.entries[i];
        // The table pads every entry with empty cells up to kPhoneBookColumns, so the expected
        // entry is padded the same way.
        expected.resize(kPhoneBookColumns);
        // Entry 0 is the title row, hence i + 1.
        EXPECT_EQ(table.Entry(i + 1), expected) << i;
    }
    EXPECT_EQ(table.Serialise(layout), book.Text());
}

TEST(PhoneBookFile, LoadingSortsByNameAndKeepsEqualNamesInFileOrder) {
    PhoneBookTable table;
    EXPECT_TRUE(table.LoadFromText(kSettingsLines + kLayout10 + kTitleLine +
                                       "smith,1,,,,,,,,\r\nAdams,2,,,,,,,,\r\nSmith,3,,,,,,,,\r\n,,,,,,,,,\r\n",
                                   nullptr, kScreen));
    // By Number, the order is: the empty name first, then Adams, then "smith" (1) before "Smith"
    // (3); names differing only in case count as equal and keep their file order.
    EXPECT_EQ(Column(table, PHONE_BOOK_NUMBER), (std::vector<std::string>{"", "2", "1", "3"}));
    // After the load, the sort state reports column 0, ascending.
    EXPECT_EQ(table.SortColumn(), 0u);
    EXPECT_TRUE(table.SortAscending());
}

// Each case loads a two-entry book with one layout line. The last two fields are always left and
// top, and the fields between the size and those two are column widths. Widths not given stay at
// 200, and left or top of -1 keep the designed 93,122. A failed field stops width parsing, yet
// left and top are still applied.
TEST(PhoneBookFile, Layouts) {
    const struct {
        const char* name;
        std::string layoutLine;
        bool loaded;
        PhoneBookLayout after;
    } cases[] = {
        {"a smaller window comes back at its place and size", "800,600,1,2,3,4,5,6,7,8,9,10,-20,30", true,
         {800, 600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -20, 30, false}},
        {"only the width smaller than the work area", "1000,1040,1,2,3,4,5,6,7,8,9,10,5,6", true,
         {1000, 1040, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 6, false}},
        {"a window of the work area's size comes back maximised", "1920,1040,1,2,3,4,5,6,7,8,9,10,0,0", true,
         {623, 375, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 93, 122, true}},
        {"-1 leaves left and top as designed", "800,600,1,2,3,4,5,6,7,8,9,10,-1,-1", true,
         {800, 600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 93, 122, false}},
        {"a field that is not an integer stops the load", "800,600,1,2,x,4,5,6,7,8,9,10,5,6", false,
         {800, 600, {1, 2, 200, 200, 200, 200, 200, 200, 200, 200}, 5, 6, false}},
        {"a broken size applies nothing", "wide,600,1,2,3,4,5,6,7,8,9,10,5,6", false, PhoneBookLayout{}},
        {"a shorter line is read by its own length", "800,600,1,2,3", true,
         {800, 600, {1, 200, 200, 200, 200, 200, 200, 200, 200, 200}, 2, 3, false}},
        {"fewer than four fields", "800,600,1", false, PhoneBookLayout{}},
        {"an empty layout line", "", false, PhoneBookLayout{}},
    };
    for (const auto& c : cases) {
        PhoneBookTable table;
        PhoneBookLayout layout;
        // Entries are written as b then a, so that a sort is visible in the result.
        const std::string text = kSettingsLines + c.layoutLine + "\r\n" + kTitleLine + "b,1,,,,,,,,\r\na,2,,,,,,,,\r\n";
        EXPECT_EQ(table.LoadFromText(text, &layout, kScreen), c.loaded) << c.name;
        EXPECT_EQ(layout, c.after) << c.name;
        // Every row is read either way; only a complete load sorts.
        const std::vector<std::string> sorted{"a", "b"}, fileOrder{"b", "a"};
        // A failed layout line makes LoadFromText return false and leaves the entries unsorted.
        EXPECT_EQ(Column(table, PHONE_BOOK_NAME), c.loaded ? sorted : fileOrder) << c.name;
    }
}

TEST(PhoneBookFile, SettingsLinesAreOptionalAndTakenInOrder) {
    const struct {
        const char* name;
        std::string text;
        bool flag;
        std::vector<std::string> user;
        std::vector<std::string> names;
    } cases[] = {
        {"no settings lines", kLayout10 + kTitleLine + "x,1,,,,,,,,\r\n", false, {}, {"x"}},
        {"only some settings lines", "GenerelSettings,1\r\nUserSettings,u\r\n" + kLayout10 + kTitleLine + "x\r\n", true,
         {"u"}, {"x"}},
        {"a flag other than 1 is off", "GenerelSettings,2\r\n" + kLayout10 + kTitleLine + ",\r\n", false, {}, {""}},
        // A keyword out of its place is not a settings line: here the
        // GenerelSettings line becomes the layout line, which then fails.
        {"out of order", "FontColSettings\r\nGenerelSettings,1\r\n" + kTitleLine + "x,1\r\n", false, {}, {"x"}},
    };
    for (const auto& c : cases) {
        PhoneBookTable table;
        (void)table.LoadFromText(c.text, nullptr, kScreen);
        // Only "GenerelSettings,1" turns the flag on; a missing line or a value of 2 leaves it
        // off.
        EXPECT_EQ(table.GeneralFlag(), c.flag) << c.name;
        EXPECT_EQ(table.UserSettings(), c.user) << c.name;
        EXPECT_EQ(Column(table, PHONE_BOOK_NAME), c.names) << c.name;
    }
}

// The title has four fields, but the entry rows have four, one and three; the column count follows
// the widest line, and shorter rows are padded with empty cells.
TEST(PhoneBookFile, TheWidestLineDecidesTheColumnCountSoAShortLastLineLosesNothing) {
    PhoneBookTable table;
    PhoneBookLayout layout;
    ASSERT_TRUE(table.LoadFromText(kSettingsLines + "600,300,50,60,70,1,2\r\nA,B,C,D\r\nz,1,extra,more\r\ny\r\nx,2,3\r\n",
                                   &layout, kScreen));
    EXPECT_EQ(table.ColumnCount(), 4u);
    EXPECT_EQ(table.Entry(0), (PhoneBookEntry{"A", "B", "C", "D"}));
    EXPECT_EQ(table.Entry(1), (PhoneBookEntry{"x", "2", "3", ""}));
    EXPECT_EQ(table.Entry(2), (PhoneBookEntry{"y", "", "", ""}));
    EXPECT_EQ(table.Entry(3), (PhoneBookEntry{"z", "1", "extra", "more"}));
    // The layout line gave the widths of three columns; the fourth keeps the default.
    EXPECT_EQ(layout.columnWidths, (std::vector<std::int32_t>{50, 60, 70, 200}));
    EXPECT_EQ(layout.left, 1);
    EXPECT_EQ(layout.top, 2);
    const std::string bytes = table.Serialise(layout);
    const std::string font = ",\"clBlack,0,0,0,clBlack\"";
    // A save writes one font field per actual column, here four, in both font lines.
    EXPECT_NE(bytes.find("\r\nFontColSettings" + font + font + font + font + "\r\nFontRowSettings" + font + font + font +
                         font + "\r\n"),
              std::string::npos);
    // The saved layout line carries all four widths, including the default 200, and the short rows
    // get trailing commas up to four fields.
    EXPECT_NE(bytes.find("\r\n600,300,50,60,70,200,1,2\r\nA,B,C,D\r\nx,2,3,\r\ny,,,\r\nz,1,extra,more\r\n"),
              std::string::npos);
    // Saved and read again, the file gives the same table and layout.
    PhoneBookTable again;
    PhoneBookLayout againLayout;
    ASSERT_TRUE(again.LoadFromText(bytes, &againLayout, kScreen));
    // Reading the saved bytes again must give the same rows and layout.
    EXPECT_EQ(again.CopyRows(), table.CopyRows());
    EXPECT_EQ(againLayout, layout);
}

// Each case starts from a table holding one entry "gone". In every case, whether the load fails or
// not, the result is a single empty ten-cell entry. The title row is taken from the file when
// there is a title line, and otherwise stays at the default.
TEST(PhoneBookFile, AFileWithoutTitleOrEntryRowsKeepsBoth) {
    const struct {
        const char* name;
        std::string text;
        bool loaded;
        PhoneBookEntry titles;
    } cases[] = {
        {"empty file", "", false, PhoneBookTable().Entry(0)},
        {"settings lines only", kSettingsLines, false, PhoneBookTable().Entry(0)},
        {"layout line only", kLayout10, true, PhoneBookTable().Entry(0)},
        {"no entry line", kLayout10 + "N,M,O,P,Q,R,S,T,U,V\r\n", true,
         PhoneBookEntry{"N", "M", "O", "P", "Q", "R", "S", "T", "U", "V"}},
    };
    for (const auto& c : cases) {
        PhoneBookTable table;
        // InsertEntry returns the new row, which is row 1 here, and SetCell fills its first cell.
        table.InsertEntry(1);
        table.SetCell(0, 1, "gone");
        PhoneBookLayout layout;
        EXPECT_EQ(table.LoadFromText(c.text, &layout, kScreen), c.loaded) << c.name;
        EXPECT_EQ(table.Entry(0), c.titles) << c.name;
        EXPECT_EQ(table.EntryCount(), 1u) << c.name;
        EXPECT_EQ(table.Entry(1), PhoneBookEntry(10)) << c.name;
    }
}

// An all-empty row loads as ten empty cells, and deleting every entry still leaves one empty
// entry, so the result serialises as the new-book golden file.
TEST(PhoneBookFile, EmptyEntriesAndTheOnlyDeletedEntry) {
    PhoneBookTable table;
    ASSERT_TRUE(table.LoadFromText(kSettingsLines + kLayout10 + kTitleLine + ",,,,,,,,,\r\nSolo,1,,,,,,,,\r\n", nullptr,
                                   kScreen));
    EXPECT_EQ(table.Entry(1), PhoneBookEntry(10));
    table.DeleteEntry(2);
    table.DeleteEntry(1);
    const std::string bytes = table.Serialise(PhoneBookLayout{});
    // Eleven bytes: nine commas separating ten empty fields, then CRLF.
    EXPECT_EQ(bytes.substr(bytes.size() - 11), ",,,,,,,,,\r\n");
    EXPECT_EQ(bytes, Golden("phonebook_new.log"));
}

TEST(PhoneBookFile, ASingleColumnOfEmptyFieldsSurvivesASave) {
    PhoneBookTable table;
    // Layout 5x5 with one width of 7 and left and top of 1; the title is ONLY, and one entry is a
    // quoted empty field.
    ASSERT_TRUE(table.LoadFromText("5,5,7,1,1\r\nONLY\r\n\"\"\r\n", nullptr, kScreen));
    EXPECT_EQ(table.ColumnCount(), 1u);
    const std::string bytes = table.Serialise(PhoneBookLayout{});
    // A one-column empty entry is written as "" rather than as a bare CRLF, so it reads back as an
    // entry.
    EXPECT_NE(bytes.find("\r\nONLY\r\n\"\"\r\n"), std::string::npos);
    PhoneBookTable again;
    ASSERT_TRUE(again.LoadFromText(bytes, nullptr, kScreen));
    EXPECT_EQ(again.CopyRows(), table.CopyRows());
}

TEST(PhoneBookFile, ASaveThatFailsNamesTheFileAndKeepsTheOldOne) {
    TempFolder dir;
    PhoneBookTable table;
    // The folder "missing" does not exist, so the write cannot open the file.
    const std::string missing = dir.File("missing/phonebook.log");
    try {
        (void)table.SavePhoneBook(missing, PhoneBookLayout{});
        FAIL() << "no error";
    } catch (const UserError& e) {
        // The message joins the text and the path with a carriage return.
        EXPECT_EQ(std::string(e.what()), "Can't write to file:\r" + missing);
    }

    const std::string path = dir.File(kPhoneBookFileName);
    WriteFile(path, Golden("phonebook.log"));
    // 500 entries with 40-byte notes make the book far larger than the 4096-byte limit below.
    for (int i = 0; i < 500; ++i) table.SetCell(PHONE_BOOK_NOTE1, table.InsertEntry(1), std::string(40, 'n'));
    {
        // The limit holds only inside this block, so that the later ReadFile is not affected.
        FileSizeLimit limit(4096);
        EXPECT_THROW((void)table.SavePhoneBook(path, PhoneBookLayout{}), UserError);
    }
    // The failed save must leave the golden file in place untouched.
    EXPECT_EQ(ReadFile(path), Golden("phonebook.log"));
}

TEST(PhoneBookFile, AnUnreadableBookIsKeptAsideBeforeTheFirstSave) {
    TempFolder dir;
    const std::string path = dir.File(kPhoneBookFileName);
    // A directory at the book's path makes the book unreadable.
    std::filesystem::create_directory(path);
    WriteFile(path + ".unreadable", "an older one");  // that name is taken already

    PhoneBookTable table;
    PhoneBookLayout layout;
    // Start-up stays silent and leaves one empty entry and the default layout.
    EXPECT_FALSE(OpenPhoneBookAtStartup(table, path, layout, kScreen).has_value());  // no message at start-up
    EXPECT_EQ(table.EntryCount(), 1u);
    EXPECT_EQ(layout, PhoneBookLayout{});

    // The first save moves the unreadable path aside. Since ".unreadable" is taken, it uses
    // ".unreadable.1", names it in quotes in the returned notice, and then writes a fresh book.
    const auto notice = table.SavePhoneBook(path, layout);
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("\"" + path + ".unreadable.1\""), std::string::npos) << *notice;
    EXPECT_TRUE(std::filesystem::is_directory(path + ".unreadable.1"));
    EXPECT_EQ(ReadFile(path + ".unreadable"), "an older one");
    EXPECT_EQ(ReadFile(path), Golden("phonebook_new.log"));
    // The notice comes only once; a second save returns none.
    EXPECT_FALSE(table.SavePhoneBook(path, layout).has_value());
}

// A last line of 10,000 commas below many short entries would give every
// entry row 10,001 cells: such a book counts as unreadable and changes
// nothing; it is kept aside at the first save.
TEST(PhoneBookFile, ABookWhoseTableWouldBeHugeIsRefusedWholeAndKeptAside) {
    std::string huge = "GenerelSettings,1\r\nUserSettings,changed\r\n" + kLayout10 + kTitleLine;
    // 10,000 short entries plus the 10,000-comma line below would make a table of about 10,001
    // rows by 10,001 cells.
    for (int i = 0; i < 10'000; ++i) huge += "a,1\r\n";
    huge += std::string(10'000, ',') + "\r\n";

    PhoneBookTable table;
    table.SetCell(PHONE_BOOK_NAME, 1, "before");
    PhoneBookLayout layout;
    // The refusal happens before anything is applied, so the ten columns, the "before" entry, the
    // settings and the layout all stay as they were, and the file's GenerelSettings,1 and user
    // settings are ignored.
    EXPECT_FALSE(table.LoadFromText(huge, &layout, kScreen));
    EXPECT_EQ(table.ColumnCount(), 10u);
    EXPECT_EQ(table.EntryCount(), 1u);
    EXPECT_EQ(table.Cell(PHONE_BOOK_NAME, 1), "before");
    EXPECT_FALSE(table.GeneralFlag());
    EXPECT_TRUE(table.UserSettings().empty());
    EXPECT_EQ(layout, PhoneBookLayout{});

    // A wide last line below fewer entries stays within the limit and loads.
    std::string wide = kLayout10 + kTitleLine;
    // 997 entries plus the comma line give 998 entries of 1,001 cells, about one million, which
    // loads.
    for (int i = 0; i < 997; ++i) wide += "a,1\r\n";
    wide += std::string(1'000, ',') + "\r\n";
    EXPECT_TRUE(table.LoadFromText(wide, nullptr, kScreen));
    EXPECT_EQ(table.ColumnCount(), 1'001u);
    EXPECT_EQ(table.EntryCount(), 998u);

    TempFolder dir;
    const std::string path = dir.File(kPhoneBookFileName);
    // Through start-up the huge book counts as unreadable, so the first save copies its bytes to
    // ".unreadable" and writes a new book.
    WriteFile(path, huge);
    PhoneBookTable fresh;
    PhoneBookLayout freshLayout;
    (void)OpenPhoneBookAtStartup(fresh, path, freshLayout, kScreen);
    EXPECT_EQ(fresh.EntryCount(), 1u);
    const auto notice = fresh.SavePhoneBook(path, freshLayout);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(ReadFile(path + ".unreadable"), huge);
    EXPECT_EQ(ReadFile(path), Golden("phonebook_new.log"));
}

}  // namespace
