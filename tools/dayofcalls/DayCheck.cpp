/*
 * Checks the files that a day of scripted calls leaves behind against the script. CheckCallsLog
 * splits calls.log into tab-separated rows and checks the row count, the CR LF ending and the
 * title line. It then checks each call's cells, duration, time and spacing, and after the calls
 * the empty start row and the rows kept from before. CheckPage pulls the six-cell table rows out
 * of the HTML page and compares them with the matching cells of calls.log. Each finding is
 * appended to Problems as one line of text through Report; an empty result means nothing differed.
 */
#include "tools/dayofcalls/DayCheck.h"

#include <cstdlib>
#include <optional>

namespace dayofcalls {

namespace {

// The cells the first row must equal, the last of them empty.
const std::vector<std::string> kTitleCells = {"DATE", "TIME",    "CALL",           "NUMBER", "NAME",
                                              "COMPANY", "DIRECTORY NAME", "CALL DURATION", ""};

// Splits at CR LF only, so a lone LF stays inside a line. A final CR LF adds no empty line:
// "a\r\nb\r\n" gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// Reads exactly `count` decimal digits starting at `at`. It returns false on a non-digit or on
// text that is too short, and then leaves *value untouched.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int* value) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

// "hh:mm:ss", hours of two digits or more, as seconds.
std::optional<std::int64_t> DurationSeconds(const std::string& text) {
    // The hours take everything before the last six characters: "123:04:05" has h = 3 and gives
    // 123 × 3600 + 4 × 60 + 5 = 443045.
    if (text.size() < 8) return std::nullopt;
    const std::size_t h = text.size() - 6;
    int hours = 0, minutes = 0, seconds = 0;
    for (std::size_t i = 0; i < h; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    hours = std::atoi(text.substr(0, h).c_str());
    if (text[h] != ':' || text[h + 3] != ':' || !Digits(text, h + 1, 2, &minutes) ||
        !Digits(text, h + 4, 2, &seconds) || minutes > 59 || seconds > 59)
        return std::nullopt;
    return std::int64_t{hours} * 3600 + minutes * 60 + seconds;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March so that the leap day falls last. January and February go to the year
    // before, and doy gives 0 for the first of March and (153 × 10 + 2) / 5 = 306 for the first of
    // January (m = 1 maps to 10).
    y -= m <= 2;
    // Floors the division for negative years, so that each era of 400 years (146097 days) starts
    // at a multiple of 400.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + doe - 719468;
}

// Whole seconds plus the truncated tenths digit: 12345 ms gives "12.3 s".
std::string Seconds(std::int64_t ms) {
    return std::to_string(ms / 1000) + "." + std::to_string((ms % 1000) / 100) + " s";
}

// Turns the four entity references back into characters in one pass from left to right. The output
// is not scanned again, so "&amp;lt;" becomes "&lt;", not "<".
std::string Unescape(std::string_view text) {
    static const std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [reference, c] : kReferences) {
            if (text.substr(i, reference.size()) == reference) {
                out += c;
                i += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// Appends problem lines to the caller's list, which must outlive the Report. Cell adds a line only
// when the two texts differ.
class Report {
public:
    explicit Report(Problems& problems) : problems_(problems) {}
    void Cell(const std::string& where, const char* column, const std::string& actual, const std::string& expected) {
        if (actual != expected) Add(where + ": " + column + " is \"" + actual + "\", expected \"" + expected + "\"");
    }
    void Add(std::string text) { problems_.push_back(std::move(text)); }

private:
    Problems& problems_;
};

}  // namespace

// The date must be exactly "dd Mon yyyy" with an English three-letter month and the time
// "hh:mm:ss". The result is days times 86400 plus the time of day, with no time-zone shift.
bool ParseMoment(const std::string& date, const std::string& time, std::int64_t* seconds) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (date.size() != 11 || date[2] != ' ' || date[6] != ' ' || !Digits(date, 0, 2, &day) ||
        !Digits(date, 7, 4, &year))
        return false;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (date.compare(3, 3, kMonths[m]) == 0) month = m + 1;
    if (month == 0 || day < 1 || day > 31) return false;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':' || !Digits(time, 0, 2, &hour) ||
        !Digits(time, 3, 2, &minute) || !Digits(time, 6, 2, &second) || hour > 23 || minute > 59 || second > 59)
        return false;
    *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// One row per CR LF line, its cells split at each tab; a line with no text gives a row with no
// cells.
std::vector<std::vector<std::string>> CallsLogRows(std::string_view file) {
    std::vector<std::vector<std::string>> rows;
    for (std::string_view line : Lines(file)) {
        std::vector<std::string> cells;
        while (!line.empty()) {
            const std::size_t tab = line.find('\t');
            cells.emplace_back(line.substr(0, tab));
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

Problems CheckCallsLog(const ExpectedDay& day, const std::vector<std::vector<std::string>>& rowsBefore,
                       std::string_view file, const CheckSettings& settings) {
    Problems problems;
    Report report(problems);
    const auto rows = CallsLogRows(file);
    // An empty start row follows the calls only when no rows came before and the day has no calls
    // or begins with an outgoing one.
    const bool emptyStartRow = rowsBefore.empty() && (day.calls.empty() || day.firstCallOutgoing);
    // The title, the calls, that optional row and the earlier rows: 3 calls and 2 earlier rows
    // with no start row make 6.
    const std::size_t expectedRows = 1 + day.calls.size() + (emptyStartRow ? 1 : 0) + rowsBefore.size();
    if (rows.size() != expectedRows) {
        report.Add("calls.log has " + std::to_string(rows.size()) + " rows, expected " +
                   std::to_string(expectedRows));
    }
    if (file.size() < 2 || file.substr(file.size() - 2) != "\r\n") report.Add("calls.log does not end with CR LF");
    if (rows.empty() || rows[0] != kTitleCells) report.Add("calls.log's first line is not the title line");

    std::optional<std::int64_t> newerSeconds;
    std::int64_t newerAt = 0;
    // Call i is compared with row i + 1, past the title. The bound keeps a short file from being
    // read past its end, its count already reported above.
    for (std::size_t i = 0; i < day.calls.size() && i + 1 < rows.size(); ++i) {
        const ExpectedCall& want = day.calls[i];
        const std::vector<std::string>& got = rows[i + 1];
        const std::string where = "row " + std::to_string(i + 1) + " (" + want.call + " " + want.number +
                                  " at " + Seconds(want.atMs) + ")";
        if (got.size() != kTitleCells.size()) {
            report.Add(where + ": " + std::to_string(got.size()) + " cells, expected 9");
            continue;
        }
        report.Cell(where, "CALL", got[2], want.call);
        report.Cell(where, "NUMBER", got[3], want.number);
        report.Cell(where, "NAME", got[4], want.name);
        report.Cell(where, "COMPANY", got[5], want.company);
        report.Cell(where, "DIRECTORY NAME", got[6], "");
        report.Cell(where, "the untitled column", got[8], "");

        // A call without a duration must leave the cell empty. With one, the cell must be within
        // gapToleranceMs of it: "00:01:05" against 65400 ms is off by 400.
        if (!want.durationMs) {
            report.Cell(where, "CALL DURATION", got[7], "");
        } else if (const auto seconds = DurationSeconds(got[7]); !seconds) {
            report.Add(where + ": CALL DURATION \"" + got[7] + "\" is not hh:mm:ss");
        } else if (std::llabs(*seconds * 1000 - *want.durationMs) > settings.gapToleranceMs) {
            report.Add(where + ": CALL DURATION " + got[7] + ", the script's call lasts " +
                       Seconds(*want.durationMs));
        }

        std::int64_t moment = 0;
        if (!ParseMoment(got[0], got[1], &moment)) {
            report.Add(where + ": date and time \"" + got[0] + " " + got[1] + "\" are not of the form 15 Dec 2026 23:59:58");
            continue;
        }
        // A row may stray from the script by startToleranceSeconds plus one second for every 50 s
        // of script time, so at 100000 ms it may stray 2 s more.
        const std::int64_t expected = settings.clockAtStartSeconds + want.atMs / 1000;
        const std::int64_t tolerance = settings.startToleranceSeconds + want.atMs / 50000;
        if (std::llabs(moment - expected) > tolerance) {
            report.Add(where + ": " + got[0] + " " + got[1] + " is " + std::to_string(moment - expected) +
                       " s away from the script's time");
        }
        // Compares each row with the one above it. newerAt - want.atMs is the script's gap, and
        // the extra 1000 ms allows for both log times being whole seconds.
        if (newerSeconds) {
            const std::int64_t gapMs = (*newerSeconds - moment) * 1000;
            if (std::llabs(gapMs - (newerAt - want.atMs)) > settings.gapToleranceMs + 1000) {
                report.Add(where + ": " + std::to_string(gapMs / 1000) + " s before the row above it, the script has " +
                           Seconds(newerAt - want.atMs));
            }
        }
        // Only rows whose time parsed get here, so a row with a bad time is skipped and the next
        // one is measured against the last good row.
        newerSeconds = moment;
        newerAt = want.atMs;
    }

    // After the calls comes the empty start row, when expected, then the earlier rows in their
    // order; both checks stop at the end of the file.
    std::size_t next = 1 + day.calls.size();
    if (emptyStartRow && next < rows.size()) {
        if (rows[next] != std::vector<std::string>(9)) report.Add("row " + std::to_string(next) + " should be the empty start row");
        ++next;
    }
    for (std::size_t j = 0; j < rowsBefore.size() && next + j < rows.size(); ++j) {
        if (rows[next + j] != rowsBefore[j])
            report.Add("row " + std::to_string(next + j) + " is not the earlier row it should have kept");
    }
    return problems;
}

Problems CheckPage(const ExpectedDay& day, std::string_view callsLog, std::string_view page) {
    Problems problems;
    Report report(problems);
    const std::vector<std::string_view> lines = Lines(page);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "<html>") ++at;
    if (at == lines.size()) {
        report.Add("the page has no <html> line");
        return problems;
    }
    bool titled = false;
    std::vector<std::vector<std::string>> blocks;
    const std::string_view open = "<td width=\"";
    for (; at < lines.size(); ++at) {
        if (lines[at] == "<title>Brisa Ringlore XP Call Log</title>") titled = true;
        // A table row is a <tr> line, six cell lines that open with <td width=" and hold
        // align="center">, then </tr>; at + 7 < size keeps lines[at + 7] in range.
        if (lines[at] != "<tr>" || at + 7 >= lines.size() || !lines[at + 1].starts_with(open) ||
            lines[at + 1].find("align=\"center\">") == std::string_view::npos)
            continue;
        std::vector<std::string> cells;
        for (std::size_t k = 1; k <= 6; ++k) {
            std::string_view line = lines[at + k];
            const std::size_t start = line.find("align=\"center\">");
            if (start == std::string_view::npos || !line.ends_with("</td>")) break;
            // 15 and 5 are the lengths of align="center"> and </td>, which leaves only the cell's
            // text.
            line.remove_prefix(start + 15);
            line.remove_suffix(5);
            cells.push_back(Unescape(line));
        }
        // A block with a malformed cell line is dropped without its own message; the row count
        // check below reports it.
        if (cells.size() == 6 && lines[at + 7] == "</tr>") blocks.push_back(std::move(cells));
    }
    if (!titled) report.Add("the page has no title line");

    const auto rows = CallsLogRows(callsLog);
    std::vector<std::vector<std::string>> expected;
    for (std::size_t i = 0; i < day.calls.size() && i + 1 < rows.size(); ++i) {
        const auto& r = rows[i + 1];
        if (r.size() < 8) continue;
        // The page shows log cells 0 to 4 and 7 (date, time, call, number, name, duration);
        // company and directory name are not on it.
        expected.push_back({r[0], r[1], r[2], r[3], r[4], r[7]});
    }
    // The same rule as the empty start row in calls.log, expected here as six empty cells after
    // the calls.
    if (day.calls.empty() || day.firstCallOutgoing) expected.push_back(std::vector<std::string>(6));
    if (blocks.size() != expected.size()) {
        report.Add("the page has " + std::to_string(blocks.size()) + " rows, expected " +
                   std::to_string(expected.size()));
    }
    static const char* const kColumns[] = {"Date", "Time", "Call", "Number", "Name", "Duration"};
    // Cells are compared only for the rows that both lists have.
    for (std::size_t i = 0; i < blocks.size() && i < expected.size(); ++i) {
        for (std::size_t c = 0; c < 6; ++c)
            report.Cell("page row " + std::to_string(i + 1), kColumns[c], blocks[i][c], expected[i][c]);
    }
    return problems;
}

}  // namespace dayofcalls
