// The calls a client is sent at connect, read from calls.log's rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/lineserver/CallLogHistory.h"
#include "tests/support/Files.h"

namespace {

// Reads "yyyy-mm-dd" and "hh:mm"; anything else is unreadable.
std::optional<LineCallTime> ReadIsoTime(std::string_view date, std::string_view time) {
    // The trailing %c catches anything after the last field and raises the count past 3 or 2, so
    // "2026-03-07x" is refused. %4d and %2d cap each field's digits.
    LineCallTime t;
    char end = 0;
    if (std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d%c", &t.year, &t.month, &t.day, &end) != 3 ||
        std::sscanf(std::string(time).c_str(), "%2d:%2d%c", &t.hour, &t.minute, &end) != 2) {
        return std::nullopt;
    }
    return t;
}

// Every cell, the last included, is followed by a tab, and the row ends in CR LF. So a trailing
// empty cell leaves two tabs before the CR LF.
std::string Row(const std::vector<std::string>& cells) {
    std::string line;
    for (const auto& cell : cells) line += cell + "\t";
    return line + "\r\n";
}

const std::string kTitles = Row({"DATE", "TIME", "CALL", "NUMBER", "NAME", "COMPANY", "DIRECTORY NAME", "CALL DURATION", ""});

// Newest first, as calls.log holds them.
const std::string kFilledLog =
    kTitles + Row({"2026-03-07", "10:15", "BLK", "0900111", "Spam Ltd", "", "", "", ""}) +
    Row({"2026-03-07", "09:05", "OUT", "555", "Bob", "", "", "00:01:00", ""}) +
    Row({"bad date", "09:00", "IN", "777", "Lost", "", "", "", ""}) +
    Row({"2026-03-06", "18:30", "IN", "Number Withheld", "Unknown Caller", "", "", "", ""}) +
    Row({"2026-03-06", "18:00", "???", "888", "Not a call", "", "", "", ""}) +
    Row({"", "", "", "", "", "", "", "", ""}) +
    Row({"2026-03-05", "07:45", "IN", "0123", "Ann", "", "", "", ""});

TEST(CallLogHistory, NewestCallsOldestFirstSkippingUnreadableRows) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("calls.log", kFilledLog);

    const LineHistory all = ReadCallLogHistory(path, 1000, ReadIsoTime);
    EXPECT_TRUE(all.logFound);
    const std::vector<LineCall> expected = {
        {LineCallKind::Incoming, {2026, 3, 5, 7, 45}, "0123", "Ann"},
        {LineCallKind::Incoming, {2026, 3, 6, 18, 30}, "Number Withheld", "Unknown Caller"},
        {LineCallKind::Outgoing, {2026, 3, 7, 9, 5}, "555", "Bob"},
        {LineCallKind::Blocked, {2026, 3, 7, 10, 15}, "0900111", "Spam Ltd"},
    };
    EXPECT_EQ(all.calls, expected);

    const LineHistory newestTwo = ReadCallLogHistory(path, 2, ReadIsoTime);
    EXPECT_EQ(newestTwo.calls, std::vector<LineCall>(expected.end() - 2, expected.end()));
    EXPECT_TRUE(ReadCallLogHistory(path, 0, ReadIsoTime).calls.empty());
}

// A missing file gives logFound false. An empty file, a header alone, and a header followed by the
// new log's blank row are all found, yet hold no calls.
TEST(CallLogHistory, NoFileEmptyFileAndTheNewLogsBlankRow) {
    testsupport::TempFolder folder;
    const LineHistory none = ReadCallLogHistory(folder.File("calls.log"), 1000, ReadIsoTime);
    EXPECT_FALSE(none.logFound);

    for (const std::string& text : {std::string(), kTitles, kTitles + Row({"", "", "", "", "", "", "", "", ""})}) {
        const LineHistory empty = ReadCallLogHistory(folder.Write("calls.log", text), 1000, ReadIsoTime);
        EXPECT_TRUE(empty.logFound) << text;
        EXPECT_TRUE(empty.calls.empty()) << text;
    }
}

// The same cell reading applies to a single live row. An unreadable time or an empty kind cell
// gives no call.
TEST(CallLogHistory, ALiveRowsCells) {
    const auto call = LineCallFromCells("2026-03-07", "09:05", "IN", "0123", "Ann", ReadIsoTime);
    ASSERT_TRUE(call);
    EXPECT_EQ(*call, (LineCall{LineCallKind::Incoming, {2026, 3, 7, 9, 5}, "0123", "Ann"}));
    EXPECT_FALSE(LineCallFromCells("2026-03-07", "late", "IN", "0123", "Ann", ReadIsoTime));
    EXPECT_FALSE(LineCallFromCells("2026-03-07", "09:05", "", "0123", "Ann", ReadIsoTime));
}

}  // namespace
