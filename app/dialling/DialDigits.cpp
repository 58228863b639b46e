/*
 * Reduces a number as shown to the digits to dial, moving a bracketed dialling prefix at its end
 * to the front.
 */
#include "app/dialling/DialDigits.h"

namespace {

void AppendDigits(std::string_view text, std::string& digits) {
    for (const char c : text)
        if (c >= '0' && c <= '9') digits += c;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string DialDigits(std::string_view number) {
    std::string digits;
    const std::string_view text = TrimEnd(number);
    const std::size_t open = text.rfind('[');
    // Example: for "01632960444 [18866]", open is 12, so 18866 is appended first and then
    // 01632960444.
    if (!text.empty() && text.back() == ']' && open != std::string_view::npos) {
        // The prefix in brackets goes in front of the number before them.
        AppendDigits(text.substr(open + 1, text.size() - open - 2), digits);
        AppendDigits(text.substr(0, open), digits);
        return digits;
    }
    AppendDigits(text, digits);
    return digits;
}

bool WrittenWithPlus(std::string_view number) {
    // Only spaces and tabs may come before the '+'.
    const std::size_t first = number.find_first_not_of(" \t");
    return first != std::string_view::npos && number[first] == '+';
}
