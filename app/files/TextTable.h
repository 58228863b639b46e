#pragma once
// A table of byte texts kept as text: the rows of a loaded file stay in the
// file's bytes (one block, found through an index of line starts and
// lengths), and cells written later go into an append-only arena beside it.
// A line holds one cell per TAB-ended field; a last field without its TAB
// counts too, and cells a line does not reach are empty.
//
// Rows are only ever inserted at row 1 (under the title row), and they go
// into a list of their own shown in reverse, so no other row moves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/FileIo.h"

class TextTable {
public:
    // `rows` empty rows of `columns` cells.
    TextTable(std::size_t rows, std::size_t columns);

    std::size_t RowCount() const { return loaded_.size() + added_.size(); }
    std::size_t ColumnCount() const { return columns_; }

    // The cell's text, valid until the table next changes. Throws
    // std::out_of_range outside the table.
    std::string_view Cell(std::size_t column, std::size_t row) const;
    void SetCell(std::size_t column, std::size_t row, std::string_view text);
    // Every cell of the row, read in one pass (valid as Cell's texts are),
    // returned or put into `cells`.
    std::vector<std::string_view> RowCells(std::size_t row) const;
    void RowCells(std::size_t row, std::vector<std::string_view>& cells) const;
    // True when every cell of the row is empty.
    bool RowIsBlank(std::size_t row) const;

    // Inserts an empty row at row 1; the rows from row 1 on move down.
    void InsertRowAtOne();

    // Puts the lines of `text` (split as SplitLines does) into rows 0, 1, ...
    // in order; the table gets more rows and columns as the lines need, and
    // rows and cells the lines do not reach keep their contents. False, with
    // the table unchanged, when the table would have more than
    // kMaxTableCells cells.
    bool Load(std::string text);

    // The table as lines: per row, each cell followed by a TAB, then CR LF;
    // a TAB, CR, LF or NUL inside a cell is written as a space. A loaded line
    // that this gives back byte for byte goes out straight from the block,
    // runs of such lines in one piece.
    void Write(const ByteWriter& write) const;
    std::string Text() const;

private:
    // Where a row's cells are: a line of the block, or (once a cell of it was
    // written) a list of cell spans in the block or the arena.
    struct Row {
        std::uint64_t begin = 0;   // the line's first byte in block_
        std::uint32_t length = 0;  // the line's bytes, without its line end
        std::uint32_t state = kNotVerbatim;
    };
    // A cell's bytes: in the block when kInBlock is set in `at`, else in the arena.
    struct Span {
        std::uint64_t at = 0;
        std::uint64_t length = 0;
    };
    static constexpr std::uint32_t kVerbatim = 0xFFFFFFFF;     // a line written back as it is
    static constexpr std::uint32_t kNotVerbatim = 0xFFFFFFFE;  // a line encoded again on writing
    static constexpr std::uint64_t kInBlock = std::uint64_t{1} << 63;

    const Row& RowAt(std::size_t row) const;
    Row& RowAt(std::size_t row);
    std::string_view LineOf(const Row& row) const { return {block_.data() + row.begin, row.length}; }
    std::string_view SpanText(const Span& span) const;
    std::string_view CellOf(const Row& row, std::size_t column) const;
    // The row's cells as spans, made so on the first write to it.
    std::vector<Span>& EditableCells(Row& row);
    // Appends the row's line, encoded, to `out`.
    void AppendEncoded(std::string& out, const Row& row) const;

    std::size_t columns_;
    std::string block_;
    std::string arena_;
    std::vector<Row> loaded_;  // rows 0, then from 1 + added_.size() on
    std::vector<Row> added_;   // the rows inserted at row 1, the newest last
    std::vector<std::vector<Span>> edited_;
};
