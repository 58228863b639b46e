#pragma once
// One phone-book row kept as one block of bytes: where each cell starts,
// then the row's line as phonebook.log writes it (the comma text of its
// cells), then the texts of the cells that line has to quote. A book of ten
// thousand entries costs one allocation per row instead of one string per
// cell, a cell is read as a view into the block, and a save writes each
// row's line as it is instead of encoding its cells again.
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
    explicit PhoneBookRow(const std::vector<std::string_view>& cells);

    std::size_t size() const { return count_; }
    // The text of cell `i` (i < size()), valid until the row next changes.
    std::string_view operator[](std::size_t i) const;
    void Set(std::size_t i, std::string_view text);
    // Cells past `cells` are dropped; new cells are empty.
    void Resize(std::size_t cells);
    // Every cell emptied, the count kept.
    void Clear() { *this = PhoneBookRow(count_); }
    std::vector<std::string> Texts() const;
    // The row's line in phonebook.log, without its line end: the cells as
    // comma text (see CommaText.h).
    std::string_view Line() const { return TextBytes().substr(0, lineLength_); }

    bool operator==(const PhoneBookRow&) const = default;

private:
    template <typename CellTexts>
    static PhoneBookRow Build(const CellTexts& texts);
    std::uint32_t StartOf(std::size_t i) const;
    std::string_view TextBytes() const;

    std::uint32_t count_ = 0;
    std::uint32_t lineLength_ = 0;
    // count_ native 32-bit starts (relative to the texts), then the line,
    // then the quoted cells' texts.
    std::string block_;
};
