/*
 * Trims spaces at both ends, then accepts only a decimal from 1 to 60: " 30 " gives 30, while "0"
 * or "61" give none.
 */
#include "app/web/RefreshInterval.h"

#include "app/files/DecimalText.h"

std::optional<std::int32_t> ParseRefreshInterval(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const auto value = ParseDecimalInt32(text);
    if (!value || *value < 1 || *value > 60) return std::nullopt;
    return value;
}
