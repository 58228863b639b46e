#pragma once
// The phone book's numbers, looked up without a scan of the rows: the
// exact Number of each entry row, and the Number without its spaces and
// dashes for the rows where it holds a digit. The index keeps only a hash of
// each and the row's id, sorted, so that it costs a few bytes per entry; a
// look-up checks the rows its hash names against their text. Rows are known
// by ids that stay the same while rows are inserted, deleted and sorted
// around them; the table tells the index each row's current position.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class PhoneBookNumberIndex {
public:
    using RowId = std::uint32_t;
    // The Number of the entry at a table row.
    using NumberAt = std::function<std::string_view(std::size_t row)>;

    // Ids 0 to n-1 for table rows 1 to n with these numbers, in one go.
    void Build(const std::vector<std::string_view>& numbers);

    // A new row id; its number is "" until Add is called with another one.
    RowId NewId();
    void FreeId(RowId id);

    // The row `id` holds `number` (its exact text) from now on / no longer.
    void Add(RowId id, std::string_view number);
    void Remove(RowId id, std::string_view number);

    // Row `id` is at table row `row` now.
    void Place(RowId id, std::size_t row) { rowOf_[id] = row; }

    // The lowest table row whose Number is exactly `number`, or -1.
    int FirstExact(std::string_view number, const NumberAt& numberAt) const;
    // The highest table row whose Number, without spaces and dashes, is a
    // prefix of `dialled` and holds a digit, or -1.
    int LastDialledPrefix(std::string_view dialled, const NumberAt& numberAt) const;

private:
    struct Entry {
        std::uint32_t hash;
        RowId id;
        auto operator<=>(const Entry&) const = default;
    };

    static void Insert(std::vector<Entry>& entries, Entry entry);
    static void Erase(std::vector<Entry>& entries, Entry entry);

    std::vector<Entry> exact_;    // sorted
    std::vector<Entry> dialled_;  // sorted; only the numbers holding a digit
    std::vector<std::size_t> rowOf_;
    std::vector<RowId> freeIds_;
};
