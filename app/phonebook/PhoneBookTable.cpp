/*
 * Keeps the phone book as PhoneBookRow blocks, with the title row at index 0, and keeps a number
 * index in step with every change to an entry row. Each entry row r has an index id at rowIds_[r -
 * 1]. The id stays with its row through inserts, deletes and sorts. After any change that shifts
 * rows, the index is told the new positions from the first moved row down. Number look-ups give
 * the index a callback that reads a row's current Number, so that each hash hit is checked against
 * the text the row holds now.
 */
#include "app/phonebook/PhoneBookTable.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "app/files/CellText.h"

namespace {

// The title row's texts, in PhoneBookColumn order; the constructor writes them as row 0.
constexpr const char* kTitles[kPhoneBookColumns] = {"NAME", "NUMBER", "COMPANY", "ADDRESS 1", "ADDRESS 2",
                                                    "TOWN", "COUNTY", "POSTCODE", "NOTE1", "NOTE2"};

// Only A to Z change. Bytes above 127 in Windows-1252 text keep their case and sort by their raw
// values.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A row too short to have a Number column reads as having an empty Number, so it can still be
// indexed and removed.
std::string_view NumberOf(const PhoneBookRow& row) {
    return row.size() > PHONE_BOOK_NUMBER ? row[PHONE_BOOK_NUMBER] : std::string_view();
}

}  // namespace

// Row 0 holds the titles and row 1 an empty entry. The index is built at once, so that row 1 has
// an id before any call.
PhoneBookTable::PhoneBookTable()
    : rows_{PhoneBookRow(PhoneBookEntry(std::begin(kTitles), std::end(kTitles))), PhoneBookRow(kPhoneBookColumns)} {
    IndexAllRows();
}

// Row r's Number goes in at position r - 1, and rowIds_ is filled with 0, 1, ... n-1 to match the
// ids that Build gives in that order. For example, three entries get ids 0, 1 and 2 for rows 1, 2
// and 3.
void PhoneBookTable::IndexAllRows() {
    std::vector<std::string_view> numbers;
    numbers.reserve(EntryCount());
    for (std::size_t r = 1; r < rows_.size(); ++r) numbers.push_back(NumberOf(rows_[r]));
    numbers_.Build(numbers);
    rowIds_.resize(EntryCount());
    std::iota(rowIds_.begin(), rowIds_.end(), PhoneBookNumberIndex::RowId{0});
}

// Rows above `row` did not move, so positions are sent only from `row` to the last row.
void PhoneBookTable::PlaceRowsFrom(std::size_t row) {
    for (std::size_t r = row; r < rows_.size(); ++r) numbers_.Place(rowIds_[r - 1], r);
}

std::vector<PhoneBookEntry> PhoneBookTable::CopyRows() const {
    std::vector<PhoneBookEntry> rows;
    rows.reserve(rows_.size());
    for (const PhoneBookRow& row : rows_) rows.push_back(row.Texts());
    return rows;
}

std::string_view PhoneBookTable::Cell(std::size_t column, std::size_t row) const {
    const PhoneBookRow& entry = rows_.at(row);
    if (column >= entry.size()) throw std::out_of_range("no such phone-book column");
    return entry[column];
}

std::string_view PhoneBookTable::CellOrEmpty(std::size_t column, std::size_t row) const {
    const PhoneBookRow& entry = rows_.at(row);
    return column < entry.size() ? entry[column] : std::string_view();
}

void PhoneBookTable::SetCell(std::size_t column, std::size_t row, std::string text) {
    PhoneBookRow& entry = rows_.at(row);
    if (column >= entry.size()) throw std::out_of_range("no such phone-book column");
    // The text is cleaned before anything else, so that the index and the row hold the same bytes.
    MakeCellText(text, CellBytes::LineBreaks);
    // Only entry rows are indexed. The old Number is removed with its old text, read here before
    // Set changes the row, so that Remove finds the hash it was added under.
    if (column == PHONE_BOOK_NUMBER && row > 0) {
        numbers_.Remove(rowIds_[row - 1], entry[column]);
        numbers_.Add(rowIds_[row - 1], text);
    }
    entry.Set(column, text);
}

int PhoneBookTable::FindEntryByNumber(std::string_view number) const {
    // The callback reads whatever row the index names, so a hash match is confirmed against the
    // row's current Number.
    return numbers_.FirstExact(number, [this](std::size_t row) { return std::string_view(NumberOf(rows_[row])); });
}

int PhoneBookTable::MatchDialledNumber(std::string_view dialled) const {
    return numbers_.LastDialledPrefix(dialled, [this](std::size_t row) { return std::string_view(NumberOf(rows_[row])); });
}

std::size_t PhoneBookTable::InsertEntry(std::size_t position) {
    // For example, with 3 entries (rows_ holds 4), a position of 0 becomes 1 and a position of 9
    // becomes 4, which appends.
    position = std::clamp<std::size_t>(position, 1, rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), PhoneBookRow(columns_));
    const PhoneBookNumberIndex::RowId id = numbers_.NewId();
    // The new row is indexed under its empty Number, so that a later Remove with that same text
    // finds it.
    numbers_.Add(id, NumberOf(rows_[position]));
    rowIds_.insert(rowIds_.begin() + static_cast<std::ptrdiff_t>(position - 1), id);
    // Every row from `position` down shifted by one, so all of them are placed again.
    PlaceRowsFrom(position);
    return position;
}

void PhoneBookTable::DeleteEntry(std::size_t row) {
    if (row == 0 || row >= rows_.size()) throw std::out_of_range("no such phone-book entry");
    const PhoneBookNumberIndex::RowId id = rowIds_[row - 1];
    // The Number leaves the index while the row still holds it.
    numbers_.Remove(id, NumberOf(rows_[row]));
    // With two or more entries, the row and its id go and the id is freed. Rows from `row` down,
    // which now start with the row that followed, are placed again. The last entry is instead
    // emptied and indexed again under its now empty Number, keeping its id.
    if (EntryCount() >= 2) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
        rowIds_.erase(rowIds_.begin() + static_cast<std::ptrdiff_t>(row - 1));
        numbers_.FreeId(id);
        PlaceRowsFrom(row);
    } else {
        rows_[row].Clear();
        numbers_.Add(id, NumberOf(rows_[row]));
    }
}

void PhoneBookTable::SortEntries(std::size_t column, bool ascending) {
    if (column >= columns_) throw std::out_of_range("no such phone-book column");
    const std::size_t n = EntryCount();
    std::vector<std::string> keys(n);
    // Keys are lower-cased once, up front, so that the comparisons do no conversion.
    for (std::size_t i = 0; i < n; ++i) keys[i] = LowerAscii(rows_[i + 1][column]);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string compares bytes as unsigned values, a prefix first.
    if (ascending) {
        // The sort orders entry indices 0 to n-1, and stability keeps equal keys in table order in
        // both directions. For example, keys b, a, b sorted descending give rows 1 and 3, in that
        // order, then row 2.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[b] < keys[a]; });
    }
    // The rows and their ids follow the same permutation; the numbers keep
    // their ids, so only the positions are told to the index again.
    std::vector<PhoneBookRow> sorted;
    std::vector<PhoneBookNumberIndex::RowId> sortedIds;
    sorted.reserve(rows_.size());
    sortedIds.reserve(n);
    // The title row stays first. Row i + 1 and id rowIds_[i] move together, so each id still names
    // its own row.
    sorted.push_back(std::move(rows_[0]));
    for (const std::size_t i : order) {
        sorted.push_back(std::move(rows_[i + 1]));
        sortedIds.push_back(rowIds_[i]);
    }
    rows_ = std::move(sorted);
    rowIds_ = std::move(sortedIds);
    // Any entry row may have moved, so every position is sent again.
    PlaceRowsFrom(1);
    sortColumn_ = column;
    sortAscending_ = ascending;
}
