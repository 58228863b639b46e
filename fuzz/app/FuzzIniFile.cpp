// The settings-file reader on any text: no crash, no overrun, and a value
// found is a part of the text with no line break or surrounding blank.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/files/IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"Port", "Enabled", "Time", "PrefixNumber"}) {
        const auto found = FindIniValue(text, "General", key);
        if (!found) continue;
        if (found->data() < text.data() || found->data() + found->size() > text.data() + text.size()) std::abort();
        if (found->find_first_of("\r\n") != std::string_view::npos) std::abort();
        if (!found->empty() && (found->front() == ' ' || found->front() == '\t' || found->back() == ' ' ||
                                found->back() == '\t'))
            std::abort();
        (void)ParseIniInteger(*found);
    }
    return 0;
}
