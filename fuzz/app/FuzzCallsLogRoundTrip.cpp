// calls.log written from a table read from any bytes reads back into the
// same table, all in memory; and the lines written straight from the read
// bytes are exactly the lines the rows encode to.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string written = table.Serialise();
    CallLogTable again;
    if (!again.LoadFromText(written) || again.RowCount() != table.RowCount() ||
        again.ColumnCount() != table.ColumnCount())
        std::abort();
    // Each row's cells, each followed by a TAB, then CR LF, built from the
    // cells alone, and the same cells read back.
    std::string encoded;
    encoded.reserve(written.size());
    std::vector<std::string_view> cells, cellsAgain;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        table.RowCells(row, cells);
        again.RowCells(row, cellsAgain);
        if (cells != cellsAgain) std::abort();
        for (const std::string_view cell : cells) encoded.append(cell).push_back('\t');
        encoded.append("\r\n");
    }
    if (encoded != written) std::abort();
    return 0;
}
