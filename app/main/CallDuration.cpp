/*
 * Formats a millisecond count as hh:mm:ss of its absolute value.
 */
#include "app/main/CallDuration.h"

#include <cstdio>

std::string DurationText(std::int64_t milliseconds) {
    // Negating in unsigned arithmetic works even for the most negative value; 3,723,999 ms gives
    // 3723 s and "01:02:03".
    const std::uint64_t size = milliseconds < 0 ? 0 - static_cast<std::uint64_t>(milliseconds)
                                                : static_cast<std::uint64_t>(milliseconds);
    const std::uint64_t seconds = size / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}
