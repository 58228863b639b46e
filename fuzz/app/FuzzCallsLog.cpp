// The calls.log reader on any bytes: no crash, no overrun, and the table it
// makes keeps its shape: every row as wide as the table, no cell holding a
// byte that would split a row or a cell.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"

namespace {

// The bytes that would split a row or a cell: TAB, CR, LF and NUL. Looked
// up once per byte, where find_first_of would search the set for each one.
constexpr std::array<bool, 256> kSplitting = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'\t', '\r', '\n', '\0'}) table[c] = true;
    return table;
}();

bool HoldsSplittingByte(std::string_view cell) {
    for (const char c : cell) {
        if (kSplitting[static_cast<unsigned char>(c)]) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    if (table.ColumnCount() < kCallLogColumns || table.RowCount() < 2) std::abort();
    std::vector<std::string_view> cells;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        table.RowCells(row, cells);
        if (cells.size() != table.ColumnCount()) std::abort();
        for (const std::string_view cell : cells) {
            if (HoldsSplittingByte(cell)) std::abort();
        }
    }
    return 0;
}
