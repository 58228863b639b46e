/*
 * Reduces a written number to its digits, refusing any character that is neither a digit nor a
 * separator.
 */
#include "app/blocking/NumberDigits.h"

bool IsNumberSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')'; }

std::optional<std::string> DigitsOfNumber(std::string_view number) {
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (!IsNumberSeparator(c)) {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

bool SameDigits(std::string_view a, std::string_view b) {
    const auto da = DigitsOfNumber(a);
    // Two texts without digits never count as the same.
    return da && da == DigitsOfNumber(b);
}
