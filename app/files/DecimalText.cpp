/*
 * Parses a signed decimal by adding up digits in 64 bits, which the early bound keeps from
 * overflowing on long input.
 */
#include "app/files/DecimalText.h"

#include <limits>

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // 2147483648 passes here so that "-2147483648" parses; written without '-', it fails the
        // check after negation.
        if (n > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) n = -n;
    if (n > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(n);
}
