#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/FileIo.h"
#include "app/files/TextTable.h"

using CallLogRow = std::vector<std::string>;

// One row of the call log (CallLogRow): one text per column
// (DATE, TIME, CALL, NUMBER, NAME, COMPANY, DIRECTORY NAME, CALL DURATION,
// untitled, and any further columns a loaded file added). Texts are
// single-byte (Windows-1252) bytes.

enum CallLogColumn : std::size_t {
    CALL_LOG_DATE = 0,
    CALL_LOG_TIME = 1,
    CALL_LOG_CALL = 2,
    CALL_LOG_NUMBER = 3,
    CALL_LOG_NAME = 4,
    CALL_LOG_COMPANY = 5,
    CALL_LOG_DIRECTORY_NAME = 6,
    CALL_LOG_DURATION = 7,
};

inline constexpr std::size_t kCallLogColumns = 9;
inline constexpr const char* kCallLogFileName = "calls.log";

// The permanent call log: row 0 is the title row, row 1 the newest call.
// Rows are only ever inserted at row 1; every row has ColumnCount() cells.
class CallLogTable {
public:
    // Nine columns, an empty title row and one empty row.
    CallLogTable();

    std::size_t ColumnCount() const { return text_.ColumnCount(); }
    std::size_t RowCount() const { return text_.RowCount(); }

    // Cell access by column and row; throws std::out_of_range outside the
    // table. CellView's text stays valid until the table next changes.
    std::string Cell(std::size_t column, std::size_t row) const { return std::string(text_.Cell(column, row)); }
    std::string_view CellView(std::size_t column, std::size_t row) const { return text_.Cell(column, row); }
    void SetCell(std::size_t column, std::size_t row, std::string text) { text_.SetCell(column, row, text); }
    // True when every cell of the row is empty (as in the one row of a new
    // log); throws std::out_of_range for a row past the end.
    bool RowIsBlank(std::size_t row) const { return text_.RowIsBlank(row); }
    // One row's cells, read in one pass, and a copy of every row's cells.
    std::vector<std::string_view> RowCells(std::size_t row) const { return text_.RowCells(row); }
    void RowCells(std::size_t row, std::vector<std::string_view>& cells) const { text_.RowCells(row, cells); }
    std::vector<CallLogRow> CopyRows() const;

    // Inserts an empty row at row 1; the rows from row 1 on move down. A
    // window showing the table is told before and after (see SetRowInsertHooks).
    void InsertCallRow();

    // Called around every InsertCallRow with the row (1): before the row
    // goes in and once it is in. Empty functions remove them.
    void SetRowInsertHooks(std::function<void(std::size_t)> before, std::function<void()> after) {
        beforeInsert_ = std::move(before);
        afterInsert_ = std::move(after);
    }

    // Writes the program's titles into columns 0 to 7 of row 0.
    void ApplyTitles();

    // Reads a calls.log file into the table. Lines go into rows 0, 1, ... in
    // order; the table gets more rows and columns as the file needs, and rows
    // and cells the file does not reach keep their contents. Throws UserError
    // "Cannot open file "<path>". <reason>" when the file cannot be read or
    // would make a table of more than kMaxTableCells cells; the table is then
    // unchanged, and the next save to the same path moves the unreadable file
    // aside before writing.
    void LoadCallLog(const std::string& path);

    // Writes the whole table to `path` (crash-safe): per row, each cell
    // followed by a TAB, then CR LF. Lines read from the file that this
    // gives back byte for byte are written straight from the loaded text. A TAB, CR, LF or NUL inside a cell is
    // written as a space so that it cannot split the row when read back.
    // Throws UserError "Cannot create file "<path>". <reason>" on failure;
    // the old file then stays as it was. Returns a message for the user when
    // this save first moved an unreadable calls.log aside.
    [[nodiscard]] std::optional<std::string> SaveCallLog(const std::string& path);

    // The file's bytes for the table as it is now.
    std::string Serialise() const;

    // Fills the table from file text, as LoadCallLog does after reading.
    // False, with the table unchanged, when the text would make a table of
    // more than kMaxTableCells cells.
    bool LoadFromText(std::string_view text);

private:
    TextTable text_{2, kCallLogColumns};
    UnreadableFileGuard unreadable_;
    std::string pendingNotice_;
    std::function<void(std::size_t)> beforeInsert_;
    std::function<void()> afterInsert_;
};

// The call-log window's start-up: removes what a killed save left beside
// calls.log, loads calls.log when it exists and then sets the titles. Returns the message to show when the file could not be
// read (the table then holds the titles and one empty row).
std::optional<std::string> OpenCallLogAtStartup(CallLogTable& table, const std::string& path);
