#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The page's refresh interval as typed into the "Update" box: a whole
// number of minutes from 1 to 60 (blanks around it allowed), or nothing for
// anything else (empty, a fraction, not a number, out of range).
std::optional<std::int32_t> ParseRefreshInterval(std::string_view text);

// What the "Update" button shows when the interval is refused; the box then
// goes back to kDefaultRefreshIntervalText.
inline constexpr const char* kRefreshIntervalMessage =
    "Interval time need to between 1 and 60 mins. Complete minutes only";
inline constexpr const char* kDefaultRefreshIntervalText = "5";
