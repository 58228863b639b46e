#pragma once
// One phone-book row kept as one block of bytes: the offset where each cell
// ends, then the cells' texts one after the other. A book of ten thousand
// entries then costs one allocation per row instead of one string per cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PhoneBookRow {
public:
    PhoneBookRow() = default;
    // `cells` empty cells.
    explicit PhoneBookRow(std::size_t cells);
    explicit PhoneBookRow(const std::vector<std::string>& cells);

    std::size_t size() const { return count_; }
    // The text of cell `i` (i < size()), valid until the row next changes.
    std::string_view operator[](std::size_t i) const;
    void Set(std::size_t i, std::string_view text);
    // Cells past `cells` are dropped; new cells are empty.
    void Resize(std::size_t cells);
    // Every cell emptied, the count kept.
    void Clear() { *this = PhoneBookRow(count_); }
    std::vector<std::string> Texts() const;

    bool operator==(const PhoneBookRow&) const = default;

private:
    std::size_t EndOf(std::size_t i) const;
    std::string_view TextBytes() const;

    std::uint32_t count_ = 0;
    // count_ native 32-bit ends (relative to the texts), then the texts.
    std::string block_;
};
