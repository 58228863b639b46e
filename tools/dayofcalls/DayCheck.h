#pragma once
// Compares what the program left after a day of calls with what the script
// says it must: calls.log row by row, and the page the page server hands out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dayofcalls/DayModel.h"

namespace dayofcalls {

struct CheckSettings {
    // The program clock's reading at script time 0, in seconds since
    // 1970-01-01 00:00 (the time zone does not matter as long as both sides
    // use the same one), and how far the first row may stray from it.
    std::int64_t clockAtStartSeconds = 0;
    std::int64_t startToleranceSeconds = 8;
    // How far the time between two rows, and a duration, may differ from
    // the script's time.
    std::int64_t gapToleranceMs = 1500;
};

using Problems = std::vector<std::string>;

// The cells of each line of a calls.log text (lines at CR LF, cells ended by
// TAB); a last line without CR LF counts as well.
std::vector<std::vector<std::string>> CallsLogRows(std::string_view file);

// calls.log after the day: the title line, the day's calls newest first,
// then the rows the file held before. Texts must match exactly; dates and
// times by their shape ("15 Dec 2026", "23:59:58"), their order and the
// time the script put between the calls; durations within the tolerance.
Problems CheckCallsLog(const ExpectedDay& day, const std::vector<std::vector<std::string>>& rowsBefore,
                       std::string_view file, const CheckSettings& settings);

// The page: one block per call of the day, newest first, with the texts of
// the same rows of calls.log (date, time, call, number, name, duration),
// plus the empty start row when the first call was outgoing.
Problems CheckPage(const ExpectedDay& day, std::string_view callsLog, std::string_view page);

// "15 Dec 2026" and "23:59:58" as seconds since 1970-01-01 00:00; false when
// either is not of that shape.
bool ParseMoment(const std::string& date, const std::string& time, std::int64_t* seconds);

}  // namespace dayofcalls
