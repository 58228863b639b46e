// The calls.log reader on any bytes: no crash, no overrun, and the table it
// makes keeps its shape: every row as wide as the table, no cell holding a
// byte that would split a row or a cell.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    if (table.ColumnCount() < kCallLogColumns || table.RowCount() < 2) std::abort();
    std::vector<std::string_view> cells;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        table.RowCells(row, cells);
        if (cells.size() != table.ColumnCount()) std::abort();
        for (const std::string_view cell : cells) {
            if (cell.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos) std::abort();
        }
    }
    return 0;
}
