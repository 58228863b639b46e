// The calls.log reader on any bytes: no crash, no overrun, and what is saved
// from the table reads back into the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/calllog/CallLogTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CallLogTable table;
    table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string saved = table.Serialise();
    CallLogTable again;
    again.LoadFromText(saved);
    if (again.Serialise() != saved || again.Rows() != table.Rows()) std::abort();
    return 0;
}
