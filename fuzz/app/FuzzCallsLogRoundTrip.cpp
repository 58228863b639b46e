// calls.log written from a table read from any bytes reads back into the
// same table, all in memory; and the lines written straight from the read
// bytes are exactly the lines the rows encode to.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/calllog/CallLogTable.h"

namespace {

// Each cell followed by a TAB, then CR LF, built from the cells alone.
std::string EncodeRows(const std::vector<CallLogRow>& rows) {
    std::string out;
    for (const CallLogRow& row : rows) {
        for (const std::string& cell : row) out.append(cell).push_back('\t');
        out.append("\r\n");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string written = table.Serialise();
    if (written != EncodeRows(table.CopyRows())) std::abort();
    CallLogTable again;
    if (!again.LoadFromText(written) || again.CopyRows() != table.CopyRows()) std::abort();
    return 0;
}
