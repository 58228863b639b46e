// calls.log written from a table read from any bytes reads back into the
// same table, all in memory.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/calllog/CallLogTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    CallLogTable again;
    if (!again.LoadFromText(table.Serialise()) || again.Rows() != table.Rows()) std::abort();
    return 0;
}
