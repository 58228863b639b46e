// The calls the unit kept: their year, their order at the top of the call
// log, their names, and no second copy at a second fetch.
#include <gtest/gtest.h>

#include "app/main/calls/KeptCalls.h"
#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

TEST(KeptCalls, TheYearPutsTheCallNotInTheFuture) {
    const CalendarMinute now{2024, 3, 1, 10, 0};
    const struct {
        const char* text;
        std::optional<CalendarMinute> minute;
    } cases[] = {
        {"09-59 01-MAR", CalendarMinute{2024, 3, 1, 9, 59}},
        {"10-00 01-MAR", CalendarMinute{2024, 3, 1, 10, 0}},
        {"10-01 01-MAR", CalendarMinute{2023, 3, 1, 10, 1}},   // a minute ahead: last year
        {"23-30 31-DEC", CalendarMinute{2023, 12, 31, 23, 30}},
        {"00-05 29-FEB", CalendarMinute{2024, 2, 29, 0, 5}},
        {"", std::nullopt},
        {"14-05 15-XYZ", std::nullopt},
        {"1405 15-MAR", std::nullopt},
        {"14-05 00-MAR", std::nullopt},
        {"25-05 15-MAR", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeptCallMinute(c.text, now), c.minute) << c.text;
}

TEST(KeptCalls, GoOnTopNewestFirstNamedAndOnlyOnce) {
    CallFixture f;
    f.Book({{"Ann", "0123", "Acme"}});
    f.handler.IncomingNumber("0777");  // a live call of this run, in row 1
    const std::vector<KeptCall> kept = {
        {"08-15 29-FEB", "0123", "NETWORK ANN"},
        {"09-30 01-MAR", "90999", "J SMITH"},  // a leading 9 goes, as for a live call
        {"12-00 02-MAR", "0555", ""},          // tomorrow's date: a year ago
        {"garbled", "0666", ""},               // no readable time: left out
    };
    EXPECT_EQ(AddKeptCalls(f.log, kept, f.phoneBook, true, f.clock), 3u);
    const std::vector<std::vector<std::string>> rows(f.log.Rows().begin() + 1, f.log.Rows().begin() + 5);
    const std::vector<std::vector<std::string>> expected = {
        {"2024-03-01", "09:30:00", "IN", "0999", "J SMITH", "Unknown Company", "", "", ""},
        {"2024-02-29", "08:15:00", "IN", "0123", "Ann", "Acme", "", "", ""},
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

}  // namespace
}  // namespace calltest
