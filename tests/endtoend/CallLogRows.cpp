/*
 * Reads calls.log back as rows of text cells and turns the date, time-of-day and duration texts
 * the program writes into values a test can compare. ParseCallLog only splits text and judges no
 * cell. ParseDateAndTime and ParseDuration both read their "hh:mm:ss" part through SplitClockText.
 * The date and time are taken as local time through mktime, so the result follows the test
 * process's time zone.
 */
#include "tests/endtoend/CallLogRows.h"

#include <time.h>

#include <array>
#include <cctype>
#include <cstring>

namespace endtoend {

namespace {

// An empty text is rejected, so a missing part never passes as a number. Each char is cast to
// unsigned char because passing a negative char to isdigit is undefined.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

// "hh:mm:ss" split into its three numbers; hours of any length, minutes and
// seconds of two digits.
std::optional<std::array<long, 3>> SplitClockText(const std::string& text) {
    const std::size_t first = text.find(':');
    // Exactly six characters must follow the first colon, with a second colon three places on. For
    // "123:04:05", first is 3, the size is 9 and 9 - 3 = 6, and text[6] is ':'.
    if (first == std::string::npos || text.size() - first != 6 || text[first + 3] != ':') return std::nullopt;
    const std::string parts[3] = {text.substr(0, first), text.substr(first + 1, 2), text.substr(first + 4, 2)};
    // Hours need at least two digits: "1:02:03" passes the shape check above but is rejected here,
    // while "123:04:05" is kept.
    if (parts[0].size() < 2) return std::nullopt;
    std::array<long, 3> values{};
    for (int i = 0; i < 3; ++i) {
        if (!AllDigits(parts[i])) return std::nullopt;
        values[i] = std::stol(parts[i]);
    }
    // Hours have no upper bound here because a duration may pass a day; ParseDateAndTime adds its
    // own limit of 23.
    if (values[1] > 59 || values[2] > 59) return std::nullopt;
    return values;
}

}  // namespace

CallRows ParseCallLog(const std::string& bytes) {
    CallRows rows;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Without a further CR LF, end is npos and the line runs to the end of the bytes. Text
        // ending in CR LF stops the loop with no empty extra row, and empty input gives no rows.
        const std::size_t end = bytes.find("\r\n", start);
        const std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> cells;
        std::size_t cellStart = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', cellStart)) {
            cells.push_back(line.substr(cellStart, tab - cellStart));
            cellStart = tab + 1;
        }
        // "a\tb" with no CR LF gives {"a", "<unterminated>"}: the "b" after the last TAB is
        // replaced by the marker rather than kept.
        if (cellStart != line.size() || end == std::string::npos) cells.push_back("<unterminated>");
        rows.push_back(std::move(cells));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return rows;
}

std::optional<std::chrono::system_clock::time_point> ParseDateAndTime(const std::string& date,
                                                                     const std::string& time) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::size_t space1 = date.find(' ');
    const std::size_t space2 = date.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
    // The date must be day, space, three letters, space, four characters. For "15 Dec 2026",
    // space1 is 2, space2 is 6 = 2 + 4, and the size is 11 = 6 + 5.
    if (space1 == std::string::npos || space2 != space1 + 4 || date.size() != space2 + 5) return std::nullopt;
    const std::string day = date.substr(0, space1);
    const std::string month = date.substr(space1 + 1, 3);
    const std::string year = date.substr(space2 + 1);
    if (day.size() > 2 || !AllDigits(day) || !AllDigits(year)) return std::nullopt;
    int monthIndex = -1;
    for (int i = 0; i < 12; ++i)
        if (month == kMonths[i]) monthIndex = i;
    const auto clock = SplitClockText(time);
    // Requiring exactly 8 characters limits the hours to two digits; SplitClockText alone would
    // accept longer ones.
    if (monthIndex < 0 || !clock || time.size() != 8 || (*clock)[0] > 23) return std::nullopt;

    std::tm local{};
    local.tm_year = std::stoi(year) - 1900;
    local.tm_mon = monthIndex;
    local.tm_mday = std::stoi(day);
    local.tm_hour = static_cast<int>((*clock)[0]);
    local.tm_min = static_cast<int>((*clock)[1]);
    local.tm_sec = static_cast<int>((*clock)[2]);
    // -1 lets mktime decide from the zone's rules whether summer time applies on that date.
    local.tm_isdst = -1;
    const std::time_t seconds = ::mktime(&local);
    // mktime returns -1 when it cannot represent the time.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::optional<long> ParseDuration(const std::string& text) {
    const auto clock = SplitClockText(text);
    if (!clock) return std::nullopt;
    // "01:02:03" gives 1*3600 + 2*60 + 3 = 3723.
    return (*clock)[0] * 3600 + (*clock)[1] * 60 + (*clock)[2];
}

}  // namespace endtoend
