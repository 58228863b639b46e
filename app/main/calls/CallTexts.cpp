/*
 * Turns the unit's dialled-character reports and a call's elapsed milliseconds into the texts that
 * cells hold.
 */
#include "app/main/calls/CallTexts.h"

#include <cstdio>

std::string MapDialledChar(std::string_view reported) {
    if (reported == ";") return "*";
    if (reported == "<") return "#";
    if (reported == "@") return {};
    return std::string(reported);
}

std::string DurationText(std::int64_t milliseconds) {
    // Negating in unsigned arithmetic gives the size of even the most negative value without
    // overflow.
    const std::uint64_t size = milliseconds < 0 ? 0 - static_cast<std::uint64_t>(milliseconds)
                                                : static_cast<std::uint64_t>(milliseconds);
    const std::uint64_t seconds = size / 1000;
    char text[32];
    // Hours do not wrap: 90061000 ms is 90061 s, which gives "25:01:01".
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}
