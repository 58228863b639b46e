/*
 * Checks the call-log page builder against golden files in the test data folder, and checks where
 * lines fall for empty and short rows. It also covers HTML escaping in every shown column and the
 * refresh interval taken from a settings file. The last tests check that the response built in one
 * pass equals the built lines wrapped by PageResponseBytes. Lines are joined with CRLF before
 * comparing, so the golden files hold the exact bytes a client would see.
 */
#include "app/web/CallLogPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "app/files/IniFile.h"
#include "app/main/settings/Settings.h"
#include "app/web/PageResponse.h"
#include "tests/support/Files.h"
#include "tests/web/LoopbackClient.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Golden files are read byte for byte from the web folder under BR_TESTDATA_DIR, so any change in
// spacing or line ends fails the comparison.
std::string Golden(const std::string& name) { return ReadFile(std::string(BR_TESTDATA_DIR) + "/web/" + name); }

// Every line, the last one too, gets CRLF, matching how PageResponseBytes lays out the body: an
// empty line becomes just CRLF.
std::string JoinedWithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

TEST(CallLogPage, ThreeCallsNewestFirstWithTheRefreshScript) {
    // Company is left out, every cell is escaped, bytes above 0x7F pass as they are.
    EXPECT_EQ(JoinedWithCrLf(webtest::SamplePageLines()), Golden("page_three_calls.txt"));
}

TEST(CallLogPage, TheEmptyStartRowWithoutTheScript) {
    // CallGridRow(7) is a row of seven cells with nothing in them.
    const std::vector<CallGridRow> rows = {CallGridRow(7)};
    CallLogPageContent content;
    content.rows = rows;
    content.refreshScript = false;
    content.refreshMinutes = 5;
    content.updateTime = "09:00:00";
    EXPECT_EQ(JoinedWithCrLf(BuildCallLogPageLines(content)), Golden("page_start_row.txt"));
}

TEST(CallLogPage, NoRowsGiveTheTableHeadAndTheEnd) {
    CallLogPageContent content;
    content.updateTime = "t";
    const auto lines = BuildCallLogPageLines(content);
    // With no rows the page is 28 lines. The first 25 run up to the table head's closing tag at
    // index 24, and the last three start with the table's end at index 25.
    ASSERT_EQ(lines.size(), 5u + 20u + 3u);
    EXPECT_EQ(lines[24], "</tr>");
    EXPECT_EQ(lines[25], "</table>");
}

// A row of only three cells still gives every cell line. The cells past the third come out empty
// rather than being left out.
TEST(CallLogPage, ShortRowsReadMissingCellsAsEmpty) {
    const std::vector<CallGridRow> rows = {{"d", "t", "IN"}};
    CallLogPageContent content;
    content.rows = rows;
    const auto lines = BuildCallLogPageLines(content);
    EXPECT_EQ(lines[28], "<td width=\"10%\" align=\"center\">IN</td>");
    EXPECT_EQ(lines[29], "<td width=\"20%\" align=\"center\"></td>");
    EXPECT_EQ(lines[31], "<td width=\"20%\" align=\"center\"></td>");
}

// Each case goes through HtmlEscape directly and then into each shown column in turn. Column 5 is
// not in the list because the page leaves that column out.
TEST(CallLogPage, EscapingKeepsCellsFromAddingMarkup) {
    const struct {
        std::string cell;
        std::string shown;
    } cases[] = {
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"quoted\"", "&quot;quoted&quot;"},
        {"&amp;", "&amp;amp;"},
        {"it's \xe9t\xe9", "it's \xe9t\xe9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlEscape(c.cell), c.shown) << c.cell;
        for (std::size_t column : {0u, 1u, 2u, 3u, 4u, 6u}) {
            std::vector<CallGridRow> rows = {CallGridRow(7)};
            // Only one cell is set and the rest stay empty. For the empty case, any empty cell
            // line matches the search.
            rows[0][column] = c.cell;
            CallLogPageContent content;
            content.rows = rows;
            const auto lines = BuildCallLogPageLines(content);
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                // The match runs from the attribute's closing quote and bracket to "</td>", so the
                // whole cell content is compared, not just a part of it.
                return line.find("\">" + c.shown + "</td>") != std::string::npos;
            });
            EXPECT_TRUE(found) << c.cell << " in column " << column;
        }
    }
}

// The interval is written as the settings file gives it, with no range check.
TEST(CallLogPage, TheIntervalIsWrittenAsReadFromTheSettingsFile) {
    const struct {
        const char* value;
        const char* line;
    } cases[] = {
        {"5", "var limit=\"5:00\""},
        {"0", "var limit=\"0:00\""},
        {"75", "var limit=\"75:00\""},
        {"-3", "var limit=\"-3:00\""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path =
            folder.Write("callerid.ini", std::string("[HttpRefresh]\r\nEnabled=1\r\nTime=") + c.value + "\r\n");
        const TSettings settings = ReadSettings(IniFile(path));
        CallLogPageContent content;
        content.refreshScript = settings.HttpRefreshEnabled;
        content.refreshMinutes = settings.HttpRefreshTime;
        const auto lines = BuildCallLogPageLines(content);
        // Asserting the length first keeps the index checks from reading past the end.
        ASSERT_GT(lines.size(), 7u);
        EXPECT_EQ(lines[5], "<script>");
        // The integer from Time goes straight into "N:00": Time=75 gives "75:00" and Time=-3 gives
        // "-3:00".
        EXPECT_EQ(lines[7], c.line) << c.value;
    }
}

// The response written straight into one string is the page's lines with
// their header block: escaped cells, short rows, with and without the script.
TEST(CallLogPage, TheResponseBuiltAtOnceIsTheLinesWithTheirHeader) {
    // The rows are a full row with characters that need escaping, a three-cell row, an empty row
    // and a row of markup characters with a byte above 0x7F.
    const std::vector<CallGridRow> rows = {
        {"12/03/2024", "14:02:11", "IN", "01632 960123", "Smith & Sons <Ltd>", "ACME", "00:01:05"},
        {"d", "t", "IN"},
        {},
        {"\"&<>\"", "", "OUT", "&amp;", "Caf\xe9 \"Rouge\"", "", "x>"},
    };
    for (const bool script : {false, true}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, rows.size()}) {
            CallLogPageContent content;
            // The first 0, 1 or all four rows are taken. The update time also holds characters
            // that need escaping, so the header is checked with those too.
            content.rows = std::span(rows).first(count);
            content.refreshScript = script;
            content.refreshMinutes = 75;
            content.updateTime = "14:05 <pm> & \"later\"";
            const std::string response = BuildCallLogPageResponse(content);
            EXPECT_EQ(response, PageResponseBytes(BuildCallLogPageLines(content))) << script << " " << count;
        }
    }
}

TEST(PageResponse, AnHttp10HeaderBlockThenTheLinesWithCrLf) {
    const std::vector<std::string> lines = {"<html>", "", "caf\xe9"};
    // Content-Length 16 counts body bytes: "<html>" plus CRLF is 8, the empty line is 2, and "caf"
    // plus the one byte 0xE9 plus CRLF is 6. The byte above 0x7F counts as a single byte.
    EXPECT_EQ(PageResponseBytes(lines),
              "HTTP/1.0 200 OK\r\n"
              "Content-Type: text/html; charset=windows-1252\r\n"
              "Content-Length: 16\r\n"
              "Cache-Control: no-cache\r\n"
              "Connection: close\r\n"
              "\r\n"
              "<html>\r\n\r\ncaf\xe9\r\n");
}

}  // namespace
