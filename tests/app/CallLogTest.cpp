/*
 * Checks CallLogTable against its text format and its files: how lines become rows of cells, how
 * rows are written back as cells each followed by a TAB and each row by CR LF, and how loading
 * over a filled table, widening and inserting calls change that. The file tests go through
 * OpenCallLogAtStartup, LoadCallLog and SaveCallLog in a TempFolder, compare the bytes with the
 * golden calls.log, and expect a failing save to throw UserError with the path and the reason. A
 * file that cannot be read, or whose table would be too large, is reported at startup and moved
 * aside under the ".unreadable" name by the next save, which returns a notice once.
 */
#include "app/calllog/CallLogTable.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/files/UserError.h"
#include "tests/app/FileLimit.h"
#include "tests/app/Golden.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

using Rows = std::vector<CallLogRow>;

// Pads the given cells with empty ones up to the column count, because CopyRows gives every row
// all the table's columns; Row({"a", "b"}) is "a", "b" and then empty cells.
CallLogRow Row(std::initializer_list<const char*> cells, std::size_t columns = kCallLogColumns) {
    CallLogRow row(cells.begin(), cells.end());
    row.resize(columns);
    return row;
}

// The result of LoadFromText is dropped here, so a refused text leaves the new table as it was.
CallLogTable Loaded(const std::string& text) {
    CallLogTable table;
    table.LoadFromText(text);
    return table;
}

// Nine columns give nine TABs before each CR LF, even for rows without text.
TEST(CallLogTable, ANewTableHasATitleRowAndOneEmptyRow) {
    CallLogTable table;
    EXPECT_EQ(table.ColumnCount(), 9u);
    EXPECT_EQ(table.CopyRows(), (Rows{Row({}), Row({})}));
    EXPECT_EQ(table.Serialise(), "\t\t\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\t\t\r\n");
}

// Each case gives the rows that CopyRows returns after loading the text into a new table.
TEST(CallLogTable, LoadingLines) {
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"empty file: the new table stays", "", {Row({}), Row({})}},
        {"one line: the empty row 1 stays", "T\t\r\n", {Row({"T"}), Row({})}},
        {"a line without its last TAB reads the same", "a\tb\r\nc\td\t\r\n", {Row({"a", "b"}), Row({"c", "d"})}},
        {"an empty middle line keeps its row", "t\r\n\r\nx\r\n", {Row({"t"}), Row({}), Row({"x"})}},
        {"CR, LF and CR LF each end one line", "a\rb\nc\r\nd", {Row({"a"}), Row({"b"}), Row({"c"}), Row({"d"})}},
        {"empty cells between TABs", "\t\tc\t", {Row({"", "", "c"}), Row({})}},
        {"a NUL ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), {Row({"a"}), Row({"b"})}},
        {"bytes above 0x7F are plain text", "Ren\xe9\t\r\n", {Row({"Ren\xe9"}), Row({})}},
    };
    // In the NUL case the length 11 keeps the bytes after the NUL in the string; the loader stops
    // at the NUL, so "c" and "d" never become rows.
    for (const auto& c : cases) EXPECT_EQ(Loaded(c.text).CopyRows(), c.rows) << c.name;
}

// The second line has 11 cells, so the table grows to 11 columns; the title line, read with 9
// cells, is written back with two more empty cells and so ends in four TABs after CALL DURATION.
TEST(CallLogTable, ALoadWidensTheTableAndTheExtraColumnsAreWrittenBack) {
    const std::string text =
        "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
        "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t\r\n";
    CallLogTable table = Loaded(text);
    EXPECT_EQ(table.ColumnCount(), 11u);
    EXPECT_EQ(table.Cell(10, 1), "11");
    EXPECT_EQ(table.Cell(10, 0), "");
    EXPECT_EQ(table.Serialise(),
              "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\t\t\r\n"
              "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t\r\n");
}

// Rows 0 to 2 exist before the load; the two lines overwrite only the cells they hold, so cell 5
// of row 1 and all of row 2 keep their text.
TEST(CallLogTable, RowsAndCellsTheFileDoesNotReachKeepTheirContents) {
    CallLogTable table;
    table.InsertCallRow();
    table.SetCell(0, 1, "kept row 1");
    table.SetCell(0, 2, "kept row 2");
    table.SetCell(5, 1, "kept cell");
    table.LoadFromText("t\r\nnew\tb\r\n");
    EXPECT_EQ(table.CopyRows(), (Rows{Row({"t"}), Row({"new", "b", "", "", "", "kept cell"}), Row({"kept row 2"})}));
}

// ApplyTitles writes its eight titles over "a" to "h", and the columns after them keep the file's
// text.
TEST(CallLogTable, TitlesAreTheProgramsWhateverTheFileSays) {
    CallLogTable table = Loaded("a\tb\tc\td\te\tf\tg\th\tcolumn 8\tcolumn 9\t\r\n");
    table.ApplyTitles();
    EXPECT_EQ(table.CopyRows()[0], (CallLogRow{"DATE", "TIME", "CALL", "NUMBER", "NAME", "COMPANY", "DIRECTORY NAME",
                                            "CALL DURATION", "column 8", "column 9"}));
}

// InsertCallRow pushes row 1 down, so "IN" is now in row 2; with 9 columns and 3 rows, column 9
// and row 3 are past the end and throw out_of_range.
TEST(CallLogTable, InsertCallRowPutsAnEmptyRowUnderTheTitles) {
    CallLogTable table;
    table.ApplyTitles();
    table.SetCell(CALL_LOG_CALL, 1, "IN");
    table.InsertCallRow();
    table.SetCell(CALL_LOG_CALL, 1, "OUT");
    EXPECT_EQ(table.RowCount(), 3u);
    EXPECT_EQ(table.Cell(0, 0), "DATE");
    EXPECT_EQ(table.Cell(CALL_LOG_CALL, 1), "OUT");
    EXPECT_EQ(table.Cell(CALL_LOG_CALL, 2), "IN");
    EXPECT_THROW(table.Cell(9, 0), std::out_of_range);
    EXPECT_THROW(table.SetCell(0, 3, "x"), std::out_of_range);
}

// A round trip must keep every byte, including the bytes above 0x7F in the name; the export goes
// through the same SaveCallLog.
TEST(CallLogTable, TheGoldenFileRoundTripsByteForByte) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    WriteFile(path, Golden("calls.log"));
    CallLogTable table;
    ASSERT_FALSE(OpenCallLogAtStartup(table, path).has_value());
    EXPECT_EQ(table.RowCount(), 3u);
    EXPECT_EQ(table.Cell(CALL_LOG_NAME, 2), "Ren\xe9 Caf\xe9");
    EXPECT_FALSE(table.SaveCallLog(path).has_value());
    EXPECT_EQ(ReadFile(path), Golden("calls.log"));

    // The export writes the same bytes to the chosen file.
    const std::string exported = dir.File("export.csv");
    EXPECT_FALSE(table.SaveCallLog(exported).has_value());
    EXPECT_EQ(ReadFile(exported), Golden("calls.log"));
}

// Startup without a file neither reports anything nor creates the file; only the save writes it.
TEST(CallLogTable, FirstStartWithoutAFileThenOneCall) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    CallLogTable table;
    EXPECT_FALSE(OpenCallLogAtStartup(table, path).has_value());
    EXPECT_FALSE(PathExists(path));
    // The first call fills the empty row 1 without inserting; the next one
    // goes in above it.
    const char* first[] = {"15/12/2026", "09:58:02", "IN", "01632960777", "Ren\xe9 Caf\xe9", "Unknown Company", "", "00:00:45"};
    // Only the first eight cells are set, so the ninth column stays empty.
    for (std::size_t c = 0; c < std::size(first); ++c) table.SetCell(c, 1, first[c]);
    table.InsertCallRow();
    const char* second[] = {"15/12/2026", "10:04:31", "OUT", "01632960123", "Anna Field", "Field & Co", "", "00:02:10"};
    for (std::size_t c = 0; c < std::size(second); ++c) table.SetCell(c, 1, second[c]);
    (void)table.SaveCallLog(path);
    EXPECT_EQ(ReadFile(path), Golden("calls.log"));
}

// Serialise writes each TAB, CR, LF or NUL inside a cell as a space, so a cell cannot add a cell
// or a line, and reading the text back gives the spaced text.
TEST(CallLogTable, TextFromTheLineCannotSplitARow) {
    CallLogTable table;
    table.SetCell(CALL_LOG_NAME, 1, "a\tb\rc\nd");
    table.SetCell(CALL_LOG_COMPANY, 1, std::string("x\0y", 3));
    const std::string bytes = table.Serialise();
    EXPECT_EQ(bytes, "\t\t\t\t\t\t\t\t\t\r\n\t\t\t\ta b c d\tx y\t\t\t\t\r\n");
    EXPECT_EQ(Loaded(bytes).CopyRows(), (Rows{Row({}), Row({"", "", "", "", "a b c d", "x y"})}));
}

// A save writes the loaded lines that come back unchanged straight from the
// loaded text; whatever changed in between, the file holds what the table
// holds.
TEST(CallLogTable, EachSaveWritesTheTableAsItIsNow) {
    TempFolder folder;
    const std::string path = folder.File("calls.log");
    CallLogTable table;
    table.ApplyTitles();
    // Each call puts i % 37 ones before i, so the lines have many lengths, and every 11th name
    // holds a TAB; for i = 3000 that is 3000 % 37 = 3 ones, giving "1113000".
    auto call = [&table](int i) {
        table.InsertCallRow();
        table.SetCell(CALL_LOG_NUMBER, 1, std::string(static_cast<std::size_t>(i % 37), '1') + std::to_string(i));
        table.SetCell(CALL_LOG_NAME, 1, i % 11 == 0 ? "tab\there" : "Anna");
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"first save", [] {}},
        {"many calls", [&] { for (int i = 0; i < 3000; ++i) call(i); }},
        {"one call, its duration later", [&] { call(3000); table.SetCell(CALL_LOG_DURATION, 1, "00:01:00"); }},
        {"a row further down named", [&] { table.SetCell(CALL_LOG_NAME, 7, "Named\nlater"); }},
        {"a call after that", [&] { call(3001); }},
        {"a cell longer than a piece", [&] { call(3002); table.SetCell(CALL_LOG_COMPANY, 1, std::string(200000, 'x')); call(3003); }},
        {"a wider file loaded", [&] { table.LoadFromText("A\tB\tC\tD\tE\tF\tG\tH\tI\tJ\tK\t\r\n"); }},
        {"a call in the wider table", [&] { call(3004); }},
    };
    // Each step is saved and read back at once, so the file must equal Serialise after every kind
    // of change, from the first save to the widening load.
    for (const auto& step : steps) {
        step.apply();
        (void)table.SaveCallLog(path);
        ASSERT_EQ(ReadFile(path), table.Serialise()) << step.change;
    }
    // Serialise itself follows the plain rule.
    const std::string bytes = table.Serialise();
    // After the 11-column load this row has four TABs after the duration: one ends the duration
    // cell and three end the empty columns 8 to 10.
    EXPECT_NE(bytes.find("\n\t\t\t1113000\tAnna\t\t\t00:01:00\t\t\t\t\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\tNamed later\t"), std::string::npos);
    EXPECT_NE(bytes.find("\ttab here\t"), std::string::npos);
}

// Loaded lines of every shape, then changes around them: the bytes written
// are always each row's cells, each followed by a TAB, then CR LF.
TEST(CallLogTable, LinesWrittenFromTheLoadedTextAreExactlyTheEncodedRows) {
    // The reference writer copies each cell as it is, with no replacement of TABs or line ends.
    const auto encode = [](const CallLogTable& table) {
        std::string out;
        for (const CallLogRow& row : table.CopyRows()) {
            for (const std::string& cell : row) out.append(cell).push_back('\t');
            out.append("\r\n");
        }
        return out;
    };
    const std::string whole = "a\tb\tc\td\te\tf\tg\th\ti\t\r\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"whole lines", whole + whole + whole + whole},
        {"LF, CR and no line end", whole + "1\t2\t3\t4\t5\t6\t7\t8\t9\t\n" + whole + "x\t\t\t\t\t\t\t\t\t\r" + whole + "last\t"},
        {"short, untabbed and empty lines", whole + "short\t\r\n" + whole + "no tab at the end\r\n\r\n" + whole},
        {"a wide line makes the others short", whole + whole + "w\t\t\t\t\t\t\t\t\t\tten\t\r\n" + whole},
        {"a NUL after a whole line", whole + whole + std::string("\0", 1) + whole},
        {"CR then a whole line", "\r" + whole + whole},
    };
    for (const auto& file : files) {
        CallLogTable table;
        ASSERT_TRUE(table.LoadFromText(file.text)) << file.name;
        EXPECT_EQ(table.Serialise(), encode(table)) << file.name << ", as loaded";
        table.ApplyTitles();
        table.InsertCallRow();
        table.SetCell(CALL_LOG_NAME, 1, "new\tcall");
        // Only the new call's TAB differs from the raw cells: find locates "new\tcall" in the
        // reference text and its 8 bytes become "new call", as Serialise writes them.
        EXPECT_EQ(table.Serialise(), encode(table).replace(encode(table).find("new\tcall"), 8, "new call"))
            << file.name << ", a call on top";
        // Edits the last row, which came from the loaded text, and then moves it down by one more
        // row, so loaded lines must follow both changes.
        table.SetCell(CALL_LOG_NUMBER, table.RowCount() - 1, "edited");
        table.InsertCallRow();
        const std::string bytes = table.Serialise();
        EXPECT_EQ(bytes, encode(table).replace(encode(table).find("new\tcall"), 8, "new call")) << file.name;
        CallLogTable again;
        // Reading the written bytes and writing them again must give the same bytes.
        ASSERT_TRUE(again.LoadFromText(bytes));
        EXPECT_EQ(again.Serialise(), bytes) << file.name << ", read back";
    }
}

// The folder "missing" does not exist, so the save throws, and the message holds the path and the
// system's reason text.
TEST(CallLogTable, ASaveThatCannotCreateTheFileNamesItAndTheReason) {
    TempFolder dir;
    const std::string path = dir.File("missing/calls.log");
    CallLogTable table;
    try {
        (void)table.SaveCallLog(path);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". No such file or directory");
    }
}

// 2000 rows with an 11-digit number and their TABs come to far more than 4096 bytes, so the capped
// save fails with "File too large", and the old file must still hold the golden bytes.
TEST(CallLogTable, ASaveThatRunsOutOfRoomKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    WriteFile(path, Golden("calls.log"));
    CallLogTable table;
    table.LoadCallLog(path);
    for (int i = 0; i < 2000; ++i) {
        table.InsertCallRow();
        table.SetCell(CALL_LOG_NUMBER, 1, "01632960000");
    }
    {
        FileSizeLimit limit(4096);
        try {
            (void)table.SaveCallLog(path);
            FAIL() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". File too large");
        }
    }
    EXPECT_EQ(ReadFile(path), Golden("calls.log"));
}

// A directory at the log path makes the open fail with "Is a directory"; the table then keeps only
// the title row and an empty row 1.
TEST(CallLogTable, AnUnreadableFileIsReportedAndKeptAsideBeforeTheFirstSave) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    std::filesystem::create_directory(path);  // exists, but reading it fails
    WriteFile(dir.File("calls.log/inside"), "the old calls");

    CallLogTable table;
    const auto message = OpenCallLogAtStartup(table, path);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "Cannot open file \"" + path + "\". Is a directory");
    EXPECT_EQ(table.RowCount(), 2u);
    EXPECT_EQ(table.Cell(0, 0), "DATE");

    // The first save moves the directory aside under ".unreadable" with its contents and returns a
    // notice that names the new path.
    const auto notice = table.SaveCallLog(path);
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("\"" + path + ".unreadable\""), std::string::npos) << *notice;
    EXPECT_EQ(ReadFile(path + ".unreadable/inside"), "the old calls");
    EXPECT_EQ(ReadFile(path), table.Serialise());

    // Told once: later saves just write.
    EXPECT_FALSE(table.SaveCallLog(path).has_value());
    EXPECT_FALSE(PathExists(path + ".unreadable.1"));
}

// The move aside is already done when the capped save fails, and the notice still comes with the
// next save that succeeds.
TEST(CallLogTable, AFailedFirstSaveStillKeepsTheNoticeForTheNextOne) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    std::filesystem::create_directory(path);
    CallLogTable table;
    ASSERT_TRUE(OpenCallLogAtStartup(table, path).has_value());
    {
        FileSizeLimit limit(8);
        EXPECT_THROW((void)table.SaveCallLog(path), UserError);
    }
    EXPECT_TRUE(std::filesystem::is_directory(path + ".unreadable"));
    const auto notice = table.SaveCallLog(path);
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find(".unreadable\""), std::string::npos);
}

// One line of many TABs and many short lines: as a table every row gets the
// widest line's cells, far more than any call log holds. Such a file counts
// as unreadable; the shapes just inside the limit still load.
TEST(CallLogTable, AFileWhoseTableWouldBeHugeIsRefusedWholeAndKeptAside) {
    // A line of `tabs` TABs has `tabs` cells, and each later "x" line is one more row; 10,000 TABs
    // and 1,000 lines make 1,001 rows of 10,000 cells, which the case calls one row past the
    // limit, while 1,000 TABs and 999 lines make 1,000 rows of 1,000 cells and load.
    const auto shape = [](std::size_t tabs, std::size_t lines) {
        return std::string(tabs, '\t') + "\r\n" + [&] {
            std::string rest;
            for (std::size_t i = 0; i < lines; ++i) rest += "x\r\n";
            return rest;
        }();
    };
    const struct {
        const char* name;
        std::string text;
        bool loads;
        const char* row1;  // cell 0 of row 1 afterwards
    } cases[] = {
        {"10,000 TABs then 10,000 lines (40 KB)", shape(10'000, 10'000), false, "before"},
        {"1,000 TABs then 10,000 lines", shape(1'000, 10'000), false, "before"},
        {"10,000 TABs then 1,000 lines: one row past the limit", shape(10'000, 1'000), false, "before"},
        {"1,000 TABs then 999 lines", shape(1'000, 999), true, "x"},
        {"one line of 100,000 TABs", shape(100'000, 0), true, "before"},
    };
    // Cell 0 of row 1 is set first, so a refused load can be seen to leave the table unchanged.
    for (const auto& c : cases) {
        CallLogTable table;
        table.SetCell(0, 1, "before");
        EXPECT_EQ(table.LoadFromText(c.text), c.loads) << c.name;
        EXPECT_EQ(table.Cell(0, 1), c.row1) << c.name;
        if (!c.loads) {
            EXPECT_EQ(table.CopyRows(), (Rows{Row({}), Row({"before"})})) << c.name;  // unchanged
        }
    }

    // From a file: reported as unreadable, kept aside at the first save.
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    // A refused file is reported like one that cannot be read, and the next save keeps its exact
    // bytes aside under ".unreadable".
    WriteFile(path, shape(10'000, 10'000));
    CallLogTable table;
    const auto message = OpenCallLogAtStartup(table, path);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "Cannot open file \"" + path + "\". Its lines and columns would make a table too large to load.");
    EXPECT_EQ(table.RowCount(), 2u);
    EXPECT_EQ(table.ColumnCount(), 9u);
    const auto notice = table.SaveCallLog(path);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(ReadFile(path + ".unreadable"), shape(10'000, 10'000));
    EXPECT_EQ(ReadFile(path), table.Serialise());
}

TEST(CallLogTable, StartUpRemovesWhatAKilledSaveLeftBeside) {
    TempFolder dir;
    const std::string path = dir.File(kCallLogFileName);
    WriteFile(path, Golden("calls.log"));
    // The child exits at once and is reaped, so its process id belongs to no running process; the
    // stray file named after it then looks like the leftover of a killed save.
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string stray = path + ".tmp." + std::to_string(gone) + ".0";
    WriteFile(stray, "half a save");
    CallLogTable table;
    // Startup removes that stray file, reports nothing, and loads the golden file's three rows.
    EXPECT_FALSE(OpenCallLogAtStartup(table, path).has_value());
    EXPECT_FALSE(PathExists(stray));
    EXPECT_EQ(table.RowCount(), 3u);
}

}  // namespace
