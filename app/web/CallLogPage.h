#pragma once
// The call-log page: the live call grid as HTML lines, ready for the page
// server. Every text is bytes in Windows-1252, like every text of the program;
// no line carries a line end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One data row of the live call grid: Date, Time, Call, Number, Name, Company,
// Duration. A row with fewer cells reads the missing ones as empty.
using CallGridRow = std::vector<std::string>;

struct CallLogPageContent {
    // The grid's data rows from row 1 down (newest first, as the grid's model
    // holds them, whatever order the user sorted the view into). A view, not a
    // copy: the page is built straight from the grid's own rows.
    std::span<const CallGridRow> rows;
    // Whether the self-refresh script goes into the page ("Auto refresh browser").
    bool refreshScript = false;
    // The refresh interval in minutes, written as read from the settings.
    std::int32_t refreshMinutes = 0;
    // The time of the build in the user's long time format.
    std::string updateTime;
};

// The page's lines in order: head, the refresh script when asked for, title,
// heading and table head, one 8-line block per row, the end lines.
std::vector<std::string> BuildCallLogPageLines(const CallLogPageContent& content);
// The same page as the whole response a browser receives (see
// PageResponseBytes), written straight into one string.
std::string BuildCallLogPageResponse(const CallLogPageContent& content);

// text with & < > " replaced by their HTML character references, so that a
// cell can never add markup to the page.
std::string HtmlEscape(std::string_view text);
