// The settings-file writer on any text: no crash, no overrun, and a value
// that was written reads back as written (blanks trimmed).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/files/IniText.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is the value to write, the rest the file.
    const std::size_t split = input.find('\n');
    const std::string_view value = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    (void)ParseIniInteger(value);

    const std::string written = SetIniValue(text, "General", "PrefixNumber", value);
    std::string expected(value);
    for (char& c : expected) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    }
    const auto readBack = FindIniValue(written, "general", "PREFIXNUMBER");
    if (!readBack || *readBack != TrimBlanks(expected)) std::abort();
    return 0;
}
