#pragma once
// The phone book's numbers, looked up without a scan of the rows: the
// exact Number of each entry row, and the Number without its spaces and
// dashes for the rows where it holds a digit. Rows are known by ids that
// stay the same while rows are inserted, deleted and sorted around them;
// the table tells the index each row's current position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PhoneBookNumberIndex {
public:
    using RowId = std::uint32_t;

    // A new row id; its number is "" until Add is called with another one.
    RowId NewId();
    void FreeId(RowId id);

    // The row `id` holds `number` (its exact text) from now on / no longer.
    void Add(RowId id, std::string_view number);
    void Remove(RowId id, std::string_view number);

    // Row `id` is at table row `row` now.
    void Place(RowId id, std::size_t row) { rowOf_[id] = row; }

    // The lowest table row whose Number is exactly `number`, or -1.
    int FirstExact(std::string_view number) const;
    // The highest table row whose Number, without spaces and dashes, is a
    // prefix of `dialled` and holds a digit, or -1.
    int LastDialledPrefix(std::string_view dialled) const;

    // Forgets every row and id.
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Map = std::unordered_map<std::string, std::vector<RowId>, Hash, std::equal_to<>>;

    static void Insert(Map& map, std::string key, RowId id);
    static void Erase(Map& map, std::string_view key, RowId id);

    Map exact_;
    Map dialled_;  // keys without spaces and dashes, only those holding a digit
    std::vector<std::size_t> rowOf_;
    std::vector<RowId> freeIds_;
};
