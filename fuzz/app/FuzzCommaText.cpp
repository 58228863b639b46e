// One comma-text line of any bytes: the fields read from it are written and
// read back as the same fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/phonebook/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = ReadCommaText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ReadCommaText(WriteCommaText(fields)) != fields) std::abort();
    return 0;
}
