#pragma once
// calls.log as rows of cells, and checks of the texts the program writes
// into them whose exact value depends on the clock: the date, the time of
// day and the duration.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace endtoend {

using CallRows = std::vector<std::vector<std::string>>;

// Splits calls.log into lines at CR LF and each line into its TAB-terminated
// cells. A line that does not end in CR LF, or whose last cell lacks its TAB,
// gives a row whose last cell is "<unterminated>", so that a comparison shows
// the damage.
CallRows ParseCallLog(const std::string& bytes);

// "15 Dec 2026" and "06:01:10" (LC_ALL=C.UTF-8) read back as one moment in
// local time; nothing when either text has another shape.
std::optional<std::chrono::system_clock::time_point> ParseDateAndTime(const std::string& date,
                                                                     const std::string& time);

// "hh:mm:ss" (hours may pass 23) as seconds; nothing for any other shape.
std::optional<long> ParseDuration(const std::string& text);

}  // namespace endtoend
