#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/FileIo.h"
#include "app/phonebook/PhoneBookNumberIndex.h"
#include "app/phonebook/PhoneBookRow.h"

// One row of the phone book as texts: one per column (Name, Number, Company,
// Address1, Address2, Town, County, Postcode, Note1, Note2). Texts are
// single-byte (Windows-1252) bytes. The table keeps its rows as
// PhoneBookRow blocks and hands out entries as copies.
using PhoneBookEntry = std::vector<std::string>;

enum PhoneBookColumn : std::size_t {
    PHONE_BOOK_NAME = 0,
    PHONE_BOOK_NUMBER = 1,
    PHONE_BOOK_COMPANY = 2,
    PHONE_BOOK_ADDRESS1 = 3,
    PHONE_BOOK_ADDRESS2 = 4,
    PHONE_BOOK_TOWN = 5,
    PHONE_BOOK_COUNTY = 6,
    PHONE_BOOK_POSTCODE = 7,
    PHONE_BOOK_NOTE1 = 8,
    PHONE_BOOK_NOTE2 = 9,
};

inline constexpr std::size_t kPhoneBookColumns = 10;
inline constexpr const char* kPhoneBookFileName = "phonebook.log";

// The phone-book window's geometry, as phonebook.log carries it. The
// defaults are the window as designed.
struct PhoneBookLayout {
    std::int32_t width = 623;
    std::int32_t height = 375;
    std::vector<std::int32_t> columnWidths = std::vector<std::int32_t>(kPhoneBookColumns, 200);
    std::int32_t left = 93;
    std::int32_t top = 122;
    bool maximised = false;

    bool operator==(const PhoneBookLayout&) const = default;
};

// The size of the desktop work area (the screen less the task bar).
struct WorkArea {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The phone book: row 0 is the title row, rows 1 to n (n >= 1) the entries.
// Every row has ColumnCount() cells. Rows stay in the order they were put
// in until the next sort.
class PhoneBookTable {
public:
    // Ten columns with the program's titles and one empty entry row.
    PhoneBookTable();

    std::size_t ColumnCount() const { return columns_; }
    std::size_t RowCount() const { return rows_.size(); }  // the title row included
    std::size_t EntryCount() const { return rows_.size() - 1; }
    // Row `row` (0 the titles); throws std::out_of_range past the end.
    const PhoneBookRow& Row(std::size_t row) const { return rows_.at(row); }
    // Copies of a row's texts, and of every row's.
    PhoneBookEntry Entry(std::size_t row) const { return Row(row).Texts(); }
    std::vector<PhoneBookEntry> CopyRows() const;

    // Cell access by column and row; throws std::out_of_range outside the
    // table. A text read stays valid until the table next changes. A CR, LF
    // or NUL in a written text is stored as a space: the file is split into
    // lines before its fields are read.
    std::string_view Cell(std::size_t column, std::size_t row) const;
    void SetCell(std::size_t column, std::size_t row, std::string text);
    // The cell's text, or an empty text where the row has no such column (a
    // book with fewer columns than the program knows, such as a hand-made
    // NAME,NUMBER file). Throws std::out_of_range for a row past the end.
    std::string_view CellOrEmpty(std::size_t column, std::size_t row) const;

    // The first entry row whose Number equals `number` byte for byte, or -1.
    int FindEntryByNumber(std::string_view number) const;

    // The last entry row (in table order) whose Number, without its spaces
    // and dashes, begins `dialled`, or -1. An entry whose Number holds no
    // digit (the blank entry of a new book, a row without a Number column)
    // never matches: it would name every dialled number.
    int MatchDialledNumber(std::string_view dialled) const;

    // Inserts an empty entry row at `position` (at least row 1; past the
    // last row it is appended) and returns the row it went into.
    std::size_t InsertEntry(std::size_t position);

    // Removes entry row `row`; the only entry row is emptied instead, so the
    // table always keeps one. Throws std::out_of_range for the title row or a
    // row past the end.
    void DeleteEntry(std::size_t row);

    // Stable sort of the entry rows by the text of `column`: ASCII letters
    // lower-cased, bytes compared as unsigned values, a prefix first.
    // Descending reverses the order of unequal texts only.
    void SortEntries(std::size_t column, bool ascending);
    std::size_t SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // Grid settings carried through the file and written back unchanged.
    bool GeneralFlag() const { return generalFlag_; }
    const std::vector<std::string>& UserSettings() const { return userSettings_; }

    // Replaces the table from a phonebook.log file; true when the whole file
    // was read. With `layout` given, the window geometry of the file is
    // applied to it (maximised when the saved size reaches `workArea`). A
    // file that cannot be read, or whose rows and columns would make a table
    // of more than kMaxTableCells cells, leaves the table unchanged and
    // returns false; the next save to the same path then moves that file
    // aside first. A broken layout line ends the load after the rows were
    // read: no layout, no sort, false.
    bool LoadPhoneBook(const std::string& path, PhoneBookLayout* layout, WorkArea workArea);
    bool LoadFromText(std::string_view text, PhoneBookLayout* layout, WorkArea workArea);

    // Writes the whole file (crash-safe), its layout line from `layout`.
    // Throws UserError "Can't write to file:\r<path>" on failure; the old
    // file then stays as it was. The phone-book window shows that text and
    // carries on: the failure does not stop a close request. Returns a
    // message for the user when this save first moved an unreadable
    // phonebook.log aside.
    [[nodiscard]] std::optional<std::string> SavePhoneBook(const std::string& path,
                                                           const PhoneBookLayout& layout);

    // The file's bytes for the table and `layout` as they are now.
    std::string Serialise(const PhoneBookLayout& layout) const;

private:
    // LoadFromText, also saying whether the file was refused as too large.
    bool LoadText(std::string_view text, PhoneBookLayout* layout, WorkArea workArea, bool& tooLarge);
    // The file's text appended to `out`; `flush` is called with `out` each
    // time it has reached `piece` bytes and once at the end.
    void WriteText(const PhoneBookLayout& layout, std::string& out, std::size_t piece,
                   const std::function<void(std::string&)>& flush) const;
    // The index built anew for every entry row.
    void IndexAllRows();
    // Tells the index the positions of the entry rows from `row` down.
    void PlaceRowsFrom(std::size_t row);

    std::size_t columns_ = kPhoneBookColumns;
    std::vector<PhoneBookRow> rows_;
    // The index's id of each entry row: rowIds_[r - 1] for row r.
    std::vector<PhoneBookNumberIndex::RowId> rowIds_;
    PhoneBookNumberIndex numbers_;
    std::size_t sortColumn_ = 0;
    bool sortAscending_ = true;
    bool generalFlag_ = false;
    std::vector<std::string> userSettings_;
    UnreadableFileGuard unreadable_;
    std::string pendingNotice_;
};

// The phone-book window's start-up: removes what a killed save left beside
// phonebook.log, loads phonebook.log with its layout when it exists,
// otherwise writes a new one at once. Returns the messages to show
// (a failed first save, or none).
std::optional<std::string> OpenPhoneBookAtStartup(PhoneBookTable& table, const std::string& path,
                                                  PhoneBookLayout& layout, WorkArea workArea);
