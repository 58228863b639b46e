#include "app/phonebook/PhoneBookTable.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

constexpr const char* kTitles[kPhoneBookColumns] = {"NAME", "NUMBER", "COMPANY", "ADDRESS 1", "ADDRESS 2",
                                                    "TOWN", "COUNTY", "POSTCODE", "NOTE1", "NOTE2"};

std::string LowerAscii(const std::string& s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

const std::string& NumberOf(const PhoneBookEntry& row) {
    static const std::string empty;
    return row.size() > PHONE_BOOK_NUMBER ? row[PHONE_BOOK_NUMBER] : empty;
}

}  // namespace

PhoneBookTable::PhoneBookTable()
    : rows_{PhoneBookEntry(std::begin(kTitles), std::end(kTitles)), PhoneBookEntry(kPhoneBookColumns)} {}

const std::string& PhoneBookTable::Cell(std::size_t column, std::size_t row) const {
    return rows_.at(row).at(column);
}

const std::string& PhoneBookTable::CellOrEmpty(std::size_t column, std::size_t row) const {
    static const std::string empty;
    const PhoneBookEntry& entry = rows_.at(row);
    return column < entry.size() ? entry[column] : empty;
}

void PhoneBookTable::SetCell(std::size_t column, std::size_t row, std::string text) {
    std::string& cell = rows_.at(row).at(column);
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    }
    cell = std::move(text);
}

int PhoneBookTable::FindEntryByNumber(std::string_view number) const {
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        if (NumberOf(rows_[r]) == number) return static_cast<int>(r);
    }
    return -1;
}

int PhoneBookTable::MatchDialledNumber(std::string_view dialled) const {
    int found = -1;
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        // Compare the Number without its spaces and dashes with the start of
        // the dialled text, without building the normalised copy.
        std::size_t k = 0;
        bool matches = true;
        bool hasDigit = false;
        for (const char c : NumberOf(rows_[r])) {
            if (c == ' ' || c == '-') continue;
            if (c >= '0' && c <= '9') hasDigit = true;
            if (k >= dialled.size() || dialled[k] != c) {
                matches = false;
                break;
            }
            ++k;
        }
        if (matches && hasDigit) found = static_cast<int>(r);
    }
    return found;
}

std::size_t PhoneBookTable::InsertEntry(std::size_t position) {
    position = std::clamp<std::size_t>(position, 1, rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), PhoneBookEntry(columns_));
    return position;
}

void PhoneBookTable::DeleteEntry(std::size_t row) {
    if (row == 0 || row >= rows_.size()) throw std::out_of_range("no such phone-book entry");
    if (EntryCount() >= 2) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    } else {
        for (std::string& cell : rows_[row]) cell.clear();
    }
}

void PhoneBookTable::SortEntries(std::size_t column, bool ascending) {
    if (column >= columns_) throw std::out_of_range("no such phone-book column");
    const std::size_t n = EntryCount();
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = LowerAscii(rows_[i + 1][column]);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string compares bytes as unsigned values, a prefix first.
    if (ascending) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[b] < keys[a]; });
    }
    std::vector<PhoneBookEntry> sorted;
    sorted.reserve(rows_.size());
    sorted.push_back(std::move(rows_[0]));
    for (const std::size_t i : order) sorted.push_back(std::move(rows_[i + 1]));
    rows_ = std::move(sorted);
    sortColumn_ = column;
    sortAscending_ = ascending;
}
