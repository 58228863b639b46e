// The calls the unit kept: a real date for each, their order at the top of
// the call log, their names, a row of their own, and no second copy at a
// second fetch.
#include <gtest/gtest.h>

#include <ostream>

#include "app/main/calls/KeptCalls.h"
#include "tests/callhandling/CallFixture.h"

void PrintTo(const CalendarMinute& m, std::ostream* out) {
    *out << m.year << "-" << m.month << "-" << m.day << " " << m.hour << ":" << m.minute;
}

namespace calltest {
namespace {

// Every time text gives a real minute: an impossible day is the last of its
// month, hour 24 and minute 60 carry over, and the year is the latest that
// puts the call no more than a few minutes after now (the unit's clock may
// run a little ahead). A text that cannot be read is the moment of the read.
TEST(KeptCalls, EveryTimeTextGivesARealMinuteNotInTheFuture) {
    const CalendarMinute march1{2024, 3, 1, 10, 0};
    const struct {
        const char* name;
        CalendarMinute now;
        const char* text;
        CalendarMinute minute;
    } cases[] = {
        {"earlier today", march1, "09-59 01-MAR", {2024, 3, 1, 9, 59}},
        {"this minute", march1, "10-00 01-MAR", {2024, 3, 1, 10, 0}},
        {"the unit's clock 2 minutes ahead: this year", march1, "10-02 01-MAR", {2024, 3, 1, 10, 2}},
        {"the unit's clock 2 minutes behind: this year", march1, "09-58 01-MAR", {2024, 3, 1, 9, 58}},
        {"10 minutes ahead: still this year", march1, "10-10 01-MAR", {2024, 3, 1, 10, 10}},
        {"11 minutes ahead: last year", march1, "10-11 01-MAR", {2023, 3, 1, 10, 11}},
        {"a date well after now: last year", march1, "12-00 02-MAR", {2023, 3, 2, 12, 0}},
        {"last year's last day", march1, "23-30 31-DEC", {2023, 12, 31, 23, 30}},
        {"29 February of a leap year", march1, "00-05 29-FEB", {2024, 2, 29, 0, 5}},
        {"29 February in a year without it: 28 February", {2025, 3, 1, 10, 0}, "00-05 29-FEB", {2025, 2, 28, 0, 5}},
        {"31 April: 30 April", march1, "14-05 31-APR", {2023, 4, 30, 14, 5}},
        {"hour 24: the first hour of the next day", march1, "24-15 14-FEB", {2024, 2, 15, 0, 15}},
        {"minute 60: the next hour", march1, "13-60 14-FEB", {2024, 2, 14, 14, 0}},
        {"23:60 on 31 December: the next year's first minute", march1, "23-60 31-DEC", {2024, 1, 1, 0, 0}},
        {"24:00 on 31 April: 1 May", {2024, 6, 1, 10, 0}, "24-00 31-APR", {2024, 5, 1, 0, 0}},
        {"a few minutes ahead over the new year: next year", {2024, 12, 31, 23, 55}, "00-03 01-JAN",
         {2025, 1, 1, 0, 3}},
        {"behind over the new year: last year", {2025, 1, 1, 0, 1}, "23-59 31-DEC", {2024, 12, 31, 23, 59}},
        {"empty: the moment of the read", march1, "", march1},
        {"an unknown month: the moment of the read", march1, "14-05 15-XYZ", march1},
        {"no dash in the time: the moment of the read", march1, "1405 15-MAR", march1},
        {"day 0: the moment of the read", march1, "14-05 00-MAR", march1},
        {"hour 25: the moment of the read", march1, "25-05 15-MAR", march1},
        {"minute 61: the moment of the read", march1, "14-61 15-MAR", march1},
    };
    for (const auto& c : cases) EXPECT_EQ(KeptCallMinute(c.text, c.now), c.minute) << c.name;
}

TEST(KeptCalls, GoOnTopNewestFirstNamedAndOnlyOnce) {
    CallFixture f;
    f.Book({{"Ann", "0123", "Acme"}});
    f.handler.IncomingNumber("0777");  // a live call of this run, in row 1
    const std::vector<KeptCall> kept = {
        {"08-15 29-FEB", "0123", "NETWORK ANN"},
        {"09-30 01-MAR", "90999", "J SMITH"},  // a leading 9 goes, as for a live call
        {"12-00 02-MAR", "0555", ""},          // tomorrow's date: a year ago
        {"", "0666", ""},                      // no time: the moment of the read
        {"14-05 31-APR", "0444", ""},          // no such day: the last of the month
    };
    EXPECT_EQ(AddKeptCalls(f.log, kept, f.phoneBook, true, f.clock), 5u);
    const std::vector<std::vector<std::string>> all = f.log.CopyRows();
    const std::vector<std::vector<std::string>> rows(all.begin() + 1, all.begin() + 7);
    const std::vector<std::vector<std::string>> expected = {
        {"2024-03-01", "10:00:00", "IN", "0666", "Unknown Caller", "Unknown Company", "", "", ""},
        {"2024-03-01", "09:30:00", "IN", "0999", "J SMITH", "Unknown Company", "", "", ""},
        {"2024-02-29", "08:15:00", "IN", "0123", "Ann", "Acme", "", "", ""},
        {"2023-04-30", "14:05:00", "IN", "0444", "Unknown Caller", "Unknown Company", "", "", ""},
        {"2023-03-02", "12:00:00", "IN", "0555", "Unknown Caller", "Unknown Company", "", "", ""},
        {f.live.Cell(LIVE_DATE, 1), f.live.Cell(LIVE_TIME, 1), "IN", "0777", "Unknown Caller", "Unknown Company",
         "", "", ""},
    };
    EXPECT_EQ(rows, expected);
    // A second fetch of the same calls adds nothing; without the network's
    // name a caller the book does not know stays unknown.
    EXPECT_EQ(AddKeptCalls(f.log, kept, f.phoneBook, false, f.clock), 0u);
    EXPECT_EQ(AddKeptCalls(f.log, {{"07-00 01-MAR", "0888", "X"}}, f.phoneBook, false, f.clock), 1u);
    EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 1), "Unknown Caller");
}

// Only a row with every cell empty is filled in place; a row that holds
// anything keeps it and the kept call goes in above.
TEST(KeptCalls, OnlyABlankRow1IsFilledInPlace) {
    const struct {
        const char* name;
        std::vector<std::string> row1;
        std::size_t rows;  // after the kept call went in, the title row included
    } cases[] = {
        {"blank", std::vector<std::string>(kCallLogColumns), 2},
        {"no date and no number, but a call", {"", "09:00:00", "IN", "", "Old", "Old Co", "", "", ""}, 3},
        {"only a duration", {"", "", "", "", "", "", "", "00:00:05", ""}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        for (std::size_t column = 0; column < kCallLogColumns; ++column) f.log.SetCell(column, 1, c.row1[column]);
        EXPECT_EQ(AddKeptCalls(f.log, {{"07-00 01-MAR", "0888", ""}}, f.phoneBook, false, f.clock), 1u);
        ASSERT_EQ(f.log.RowCount(), c.rows);
        EXPECT_EQ(f.log.Cell(CALL_LOG_NUMBER, 1), "0888");
        if (c.rows == 3) {
            EXPECT_EQ(f.log.CopyRows()[2], c.row1);
        }
    }
}

TEST(KeptCalls, ANewCallLogsEmptyRowIsUsedFirst) {
    CallFixture f;
    EXPECT_EQ(AddKeptCalls(f.log, {{"07-00 01-MAR", "0888", ""}}, f.phoneBook, false, f.clock), 1u);
    EXPECT_EQ(f.log.RowCount(), 2u);
    EXPECT_EQ(f.log.Cell(CALL_LOG_NUMBER, 1), "0888");
    // The next live call goes in above it.
    f.handler.IncomingNumber("0777");
    EXPECT_EQ(f.log.Cell(CALL_LOG_NUMBER, 1), "0777");
    EXPECT_EQ(f.log.Cell(CALL_LOG_NUMBER, 2), "0888");
}

// A kept call is the same call as a row that was in the call log before the
// read: same number, same date, a time in the same minute (a live row has
// seconds). The calls of one read are never compared with each other.
TEST(KeptCalls, TheSameCallerSeveralTimesInAMinute) {
    const std::vector<std::string> before = {"2024-03-01", "09:30:27", "IN", "0123", "Ann", "Acme", "", "00:00:12",
                                             ""};
    const struct {
        const char* name;
        std::vector<KeptCall> calls;
        std::size_t added;
    } cases[] = {
        {"three calls of one caller in one minute: three rows",
         {{"09-31 01-MAR", "0777", ""}, {"09-31 01-MAR", "0777", ""}, {"09-31 01-MAR", "0777", ""}}, 3},
        {"the row of that minute, with its seconds, is the same call", {{"09-30 01-MAR", "0123", ""}}, 0},
        {"that minute twice in the read: both are that call", {{"09-30 01-MAR", "0123", ""}, {"09-30 01-MAR", "0123", ""}}, 0},
        {"another minute of the same caller", {{"09-31 01-MAR", "0123", ""}}, 1},
        {"the same minute of another day", {{"09-30 29-FEB", "0123", ""}}, 1},
        {"the same minute of another caller", {{"09-30 01-MAR", "0124", ""}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        for (std::size_t column = 0; column < kCallLogColumns; ++column) f.log.SetCell(column, 1, before[column]);
        EXPECT_EQ(AddKeptCalls(f.log, c.calls, f.phoneBook, false, f.clock), c.added);
        EXPECT_EQ(f.log.RowCount(), 2 + c.added);
    }
}

// Records arrive one at a time during a read: the ones this read added are
// not taken for calls that were there before it.
TEST(KeptCalls, ARecordAtATimeComparesOnlyWithTheRowsBeforeTheRead) {
    CallFixture f;
    KeptCallBatch batch(f.log);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(batch.Add(f.log, {{"09-31 01-MAR", "0777", ""}}, f.phoneBook, false, f.clock), 1u);
    f.handler.IncomingNumber("0555");  // a live call during the read
    EXPECT_EQ(batch.Add(f.log, {{"09-32 01-MAR", "0777", ""}}, f.phoneBook, false, f.clock), 1u);
    EXPECT_EQ(f.log.RowCount(), 6u);
    // The next read knows them all.
    EXPECT_EQ(AddKeptCalls(f.log, {{"09-31 01-MAR", "0777", ""}}, f.phoneBook, false, f.clock), 0u);
}

}  // namespace
}  // namespace calltest
