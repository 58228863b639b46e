/*
 * Maps phone-book rows to their Number fields through two sorted vectors of (32-bit hash, row id)
 * pairs: exact_ for the Number as written, dialled_ for its dialled key. Ids stay put while rows
 * move; rowOf_ turns an id into its current row, and NewId and FreeId recycle ids. Because hashes
 * can collide, each lookup walks every pair with the hash and checks the row's real Number through
 * the caller's numberAt.
 */
#include "app/phonebook/PhoneBookNumberIndex.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

std::uint32_t Hash(std::string_view text) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)); }

// The Number as the dialled-number match compares it, or nothing when it
// holds no digit (a blank Number would otherwise name every dialled number).
std::optional<std::string> DialledKey(std::string_view number) {
    std::string key;
    key.reserve(number.size());
    bool hasDigit = false;
    for (const char c : number) {
        // Spaces and dashes are dropped and every other byte is kept: "01 23-4" gives "01234",
        // while "- " gives nothing.
        if (c == ' ' || c == '-') continue;
        if (c >= '0' && c <= '9') hasDigit = true;
        key.push_back(c);
    }
    if (!hasDigit) return std::nullopt;
    return key;
}

}  // namespace

void PhoneBookNumberIndex::Build(const std::vector<std::string_view>& numbers) {
    exact_.clear();
    dialled_.clear();
    freeIds_.clear();
    rowOf_.resize(numbers.size());
    for (RowId id = 0; id < numbers.size(); ++id) {
        // Id i starts out naming row i + 1.
        rowOf_[id] = id + 1;
        exact_.push_back({Hash(numbers[id]), id});
        if (const auto key = DialledKey(numbers[id])) dialled_.push_back({Hash(*key), id});
    }
    std::sort(exact_.begin(), exact_.end());
    std::sort(dialled_.begin(), dialled_.end());
}

PhoneBookNumberIndex::RowId PhoneBookNumberIndex::NewId() {
    if (!freeIds_.empty()) {
        const RowId id = freeIds_.back();
        freeIds_.pop_back();
        return id;
    }
    // A fresh id names row 0 until the caller sets its row.
    rowOf_.push_back(0);
    return static_cast<RowId>(rowOf_.size() - 1);
}

void PhoneBookNumberIndex::FreeId(RowId id) { freeIds_.push_back(id); }

void PhoneBookNumberIndex::Insert(std::vector<Entry>& entries, Entry entry) {
    // The vector stays sorted, so lookups can use lower_bound; a pair already present is inserted
    // a second time.
    entries.insert(std::lower_bound(entries.begin(), entries.end(), entry), entry);
}

void PhoneBookNumberIndex::Erase(std::vector<Entry>& entries, Entry entry) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), entry);
    if (at != entries.end() && *at == entry) entries.erase(at);
}

void PhoneBookNumberIndex::Add(RowId id, std::string_view number) {
    Insert(exact_, {Hash(number), id});
    if (const auto key = DialledKey(number)) Insert(dialled_, {Hash(*key), id});
}

void PhoneBookNumberIndex::Remove(RowId id, std::string_view number) {
    Erase(exact_, {Hash(number), id});
    if (const auto key = DialledKey(number)) Erase(dialled_, {Hash(*key), id});
}

int PhoneBookNumberIndex::FirstExact(std::string_view number, const NumberAt& numberAt) const {
    const std::uint32_t hash = Hash(number);
    std::size_t first = static_cast<std::size_t>(-1);
    // A lower bound with id 0 lands on the first pair of this hash; the smallest matching row
    // wins, whatever the order of the ids.
    for (auto at = std::lower_bound(exact_.begin(), exact_.end(), Entry{hash, 0}); at != exact_.end() && at->hash == hash;
         ++at) {
        const std::size_t row = rowOf_[at->id];
        if (row < first && numberAt(row) == number) first = row;
    }
    return first == static_cast<std::size_t>(-1) ? -1 : static_cast<int>(first);
}

int PhoneBookNumberIndex::LastDialledPrefix(std::string_view dialled, const NumberAt& numberAt) const {
    int last = -1;
    // Every prefix of the dialled text is tried, shortest first, and the highest row whose key
    // equals any of them is kept: with key "01" at row 3 and "012" at row 2, dialling "0123"
    // returns 3.
    for (std::size_t length = 1; length <= dialled.size(); ++length) {
        const std::string_view prefix = dialled.substr(0, length);
        const std::uint32_t hash = Hash(prefix);
        for (auto at = std::lower_bound(dialled_.begin(), dialled_.end(), Entry{hash, 0});
             at != dialled_.end() && at->hash == hash; ++at) {
            const std::size_t row = rowOf_[at->id];
            if (static_cast<int>(row) <= last) continue;
            if (const auto key = DialledKey(numberAt(row)); key && *key == prefix) last = static_cast<int>(row);
        }
    }
    return last;
}
