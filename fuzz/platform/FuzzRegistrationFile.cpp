// Fuzzes the readers of outside text in the object model: the
// registration file (what a host reads before it loads a library) and
// UTF-8 input turned into Windows-1252. Checks that a parsed file renders
// into text that parses back to the same sections, and that accepted UTF-8
// converts back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/objectmodel/Cp1252.h"
#include "platform/objectmodel/RegistrationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    automation::RegistrationFile file;
    file.Parse(text);
    automation::RegistrationFile again;
    again.Parse(file.Render());
    if (again.Render() != file.Render()) std::abort();

    if (const auto bytes = automation::Utf8ToCp1252(text)) {
        if (automation::Cp1252ToUtf8(*bytes) != text) std::abort();
    }
    const std::u16string wide = automation::Cp1252ToUtf16(text);
    if (automation::Utf16ToCp1252(wide) != text) std::abort();
    return 0;
}
