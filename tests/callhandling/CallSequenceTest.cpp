// Event sequences over the handlers: both grids and the bytes of calls.log
// after each sequence.

#include <gtest/gtest.h>

#include <functional>

#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

using Step = std::function<void(CallFixture&)>;
using Row = std::vector<std::string>;  // the seven live-grid cells

// Each Step is a closure that one case runs against its own fixture; Ring hands the whole text
// over as a single incoming-number event, so a reason text such as "Number Withheld" arrives as
// one event too.
Step Ring(std::string number) {
    return [number](CallFixture& f) { f.handler.IncomingNumber(number); };
}
// Each character is one dialled-character event.
Step Dial(std::string characters) {
    // Characters are sent one event each and in order, so a case can interleave a Ring or a Wait
    // between two digits by splitting the text over two Dial steps.
    return [characters](CallFixture& f) {
        for (const char c : characters) f.handler.DialledCharacter(std::string(1, c));
    };
}
Step OffHook() {
    return [](CallFixture& f) { f.handler.HookEvent(HOOK_EVENT_OFF_HOOK); };
}
Step OnHook() {
    return [](CallFixture& f) { f.handler.HookEvent(HOOK_EVENT_ON_HOOK); };
}
// Wait moves the fixture clock on by whole seconds; a duration is the time between an off hook and
// the closing on hook, e.g. Wait(4), OffHook, Wait(65), OnHook gives 00:01:05, and the four
// seconds before answering do not count.
Step Wait(std::int64_t seconds) {
    return [seconds](CallFixture& f) { f.clock.Advance(seconds); };
}
// At sets day and time of day directly; days 1 and 2 carry a call over midnight: 23:59:30 to
// 00:00:45 of the next day is 75 seconds, shown as 00:01:15.
Step At(int day, int hours, int minutes, int seconds) {
    return [=](CallFixture& f) { f.clock.Set(day, hours, minutes, seconds); };
}
// StepWall moves only the wall clock; the cases expect row times to follow it and durations not:
// off hook at 10:00:00, Wait(1), a step of +3600, dial at 11:00:01, Wait(2) gives a row at
// 11:00:01 lasting 00:00:03.
Step StepWall(std::int64_t seconds) {
    return [seconds](CallFixture& f) { f.clock.StepWall(seconds); };
}
// Steps run in list order, so a Set must come before the events whose handling it should change.
Step Set(std::function<void(TSettings&)> change) {
    return [change](CallFixture& f) { change(f.settings); };
}

// Seven empty cells: the row expected below an OUT row, because the cases show a dial opening a
// new row above the empty row 1, while a ring fills that row in place.
const Row kEmpty(kLiveColumns);

// The call-log line of a live-grid row: the same cells, the duration in
// column 7, nine TAB-terminated cells, CR LF.
std::string LogLine(const Row& live) {
    // The live grid's seven cells map onto the log's nine: live cell 6, the duration, goes to log
    // column 7, and columns 6 and 8 stay empty. E.g. a duration of 00:01:05 ends the line
    // "...\tAcme\t\t00:01:05\t\t\r\n".
    const std::string cells[kCallLogColumns] = {live[0], live[1], live[2], live[3], live[4], live[5], "", live[6], ""};
    std::string line;
    // Every cell, the last included, is followed by a TAB, so each line ends TAB CR LF.
    for (const std::string& cell : cells) line += cell + "\t";
    return line + "\r\n";
}

// The title row uses the same nine TAB-terminated cells as LogLine, with DIRECTORY NAME in the
// column LogLine leaves empty.
const std::string kTitleLine = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";

// Row 0 of the live grid is its title row; the rest keep the grid's order, newest first, which is
// the order the cases list.
std::vector<Row> DataRows(const LiveCallGrid& grid) {
    return {grid.Rows().begin() + 1, grid.Rows().end()};
}

TEST(CallSequences, GridsAndCallsLog) {
    const auto prefix = [](TSettings& s) { s.Prefix = true; };
    // The comma operator sets both fields in one statement; bracketOnly, by contrast, sets just
    // PrefixBracket, to show it does nothing without Prefix.
    const auto bracket = [](TSettings& s) { s.Prefix = true, s.PrefixBracket = true; };
    const auto bracketOnly = [](TSettings& s) { s.PrefixBracket = true; };

    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<Row> rows;  // the live grid's data rows, newest first
    } cases[] = {
        {"ring only: the empty row 1 is filled, no duration",
         {Ring("0123456")},
         {{"1 Mar 2024", "10:00:00", "IN", "0123456", "Jane Doe", "Acme", ""}}},
        {"an unknown caller; a leading 9 is dropped",
         {Ring("9555")},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", ""}}},
        {"only the first 9 is dropped; a 9 elsewhere stays",
         {Ring("99505")},
         {{"1 Mar 2024", "10:00:00", "IN", "9505", "Unknown Caller", "Unknown Company", ""}}},
        {"a reason text instead of a number",
         {Ring("Number Withheld")},
         {{"1 Mar 2024", "10:00:00", "IN", "Number Withheld", "Unknown Caller", "Unknown Company", ""}}},
        {"ring, answer, hang up: 1 minute 5 seconds",
         {Ring("0123456"), Wait(4), OffHook(), Wait(65), OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "0123456", "Jane Doe", "Acme", "00:01:05"}}},
        {"two rings: the second goes in above, both stay",
         {Ring("0123456"), Wait(30), Ring("555")},
         {{"1 Mar 2024", "10:00:30", "IN", "555", "Unknown Caller", "Unknown Company", ""},
          {"1 Mar 2024", "10:00:00", "IN", "0123456", "Jane Doe", "Acme", ""}}},
        {"dial without off hook: an OUT row above the empty row 1",
         {Dial("0777")},
         {{"1 Mar 2024", "10:00:00", "OUT", "0777", "", "", ""}, kEmpty}},
        {"dial and hang up: named from the last entry that the number begins with",
         {OffHook(), Wait(3), Dial("0777123"), Wait(40), OnHook()},
         {{"1 Mar 2024", "10:00:03", "OUT", "0777123", "Bob Dash", "Dashes Ltd", "00:00:43"}, kEmpty}},
        {"a dialled number shorter than every entry stays unnamed",
         {OffHook(), Dial("07"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "07", "", "", "00:00:00"}, kEmpty}},
        {"prefix: compared without it, shown with it",
         {Set(prefix), OffHook(), Dial("188660777123"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "188660777123", "Bob Dash", "Dashes Ltd", "00:00:00"}, kEmpty}},
        {"prefix and bracket: the prefix moves behind the number",
         {Set(bracket), OffHook(), Dial("188660777123"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "0777123 [18866]", "Bob Dash", "Dashes Ltd", "00:00:00"}, kEmpty}},
        {"prefix and bracket, a number without the prefix is left as dialled",
         {Set(bracket), OffHook(), Dial("0777123"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "0777123", "Bob Dash", "Dashes Ltd", "00:00:00"}, kEmpty}},
        {"bracket without Prefix: nothing is stripped, so nothing matches",
         {Set(bracketOnly), OffHook(), Dial("188660777123"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "188660777123", "", "", "00:00:00"}, kEmpty}},
        {"an empty prefix never matches",
         {Set(bracket), Set([](TSettings& s) { s.PrefixNumber.clear(); }), OffHook(), Dial("0777123"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "0777123", "Bob Dash", "Dashes Ltd", "00:00:00"}, kEmpty}},
        {"';' and '<' become '*' and '#'",
         {OffHook(), Dial(";12<"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "*12#", "", "", "00:00:00"}, kEmpty}},
        {"'@' is dropped, also right after the first digit, and opens no row on its own",
         {OffHook(), Dial("@0@88@8"), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "0888", "", "", "00:00:00"}, kEmpty}},
        {"ring while dialling: the digits extend the OUT row, the IN row keeps its number and takes the duration",
         {OffHook(), Dial("07"), Wait(5), Ring("555"), Dial("77123"), Wait(20), OnHook()},
         {{"1 Mar 2024", "10:00:05", "IN", "555", "Unknown Caller", "Unknown Company", "00:00:25"},
          {"1 Mar 2024", "10:00:00", "OUT", "0777123", "Bob Dash", "Dashes Ltd", ""},
          kEmpty}},
        {"digits during an answered incoming call open an OUT row, which takes the duration",
         {Ring("0123456"), OffHook(), Wait(10), Dial("0888"), Wait(5), OnHook()},
         {{"1 Mar 2024", "10:00:10", "OUT", "0888", "", "", "00:00:15"},
          {"1 Mar 2024", "10:00:00", "IN", "0123456", "Jane Doe", "Acme", ""}}},
        {"a missed call takes the time from the last off hook to the next on hook",
         {At(1, 9, 0, 0), OffHook(), Wait(60), OnHook(), At(1, 10, 0, 0), Ring("555"), At(1, 10, 30, 0), OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", "01:30:00"}}},
        {"an on hook before any off hook closes the row with no length",
         {Ring("555"), Wait(30), OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", "00:00:00"}}},
        {"a second on hook changes no duration",
         {Ring("555"), OffHook(), Wait(5), OnHook(), Wait(100), OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", "00:00:05"}}},
        {"a call over midnight gets its true length",
         {At(1, 23, 59, 30), OffHook(), Dial("0888"), At(2, 0, 0, 45), OnHook()},
         {{"1 Mar 2024", "23:59:30", "OUT", "0888", "", "", "00:01:15"}, kEmpty}},
        {"the wall clock set an hour forward during a call: the length is the time that passed, "
         "the row's time the wall clock's",
         {OffHook(), Wait(1), StepWall(3600), Dial("0888"), Wait(2), OnHook()},
         {{"1 Mar 2024", "11:00:01", "OUT", "0888", "", "", "00:00:03"}, kEmpty}},
        {"the wall clock set an hour back during a call: the length is the time that passed",
         {Ring("555"), OffHook(), Wait(1), StepWall(-3600), Wait(2), OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", "00:00:03"}}},
        {"a call longer than a day: hours go past 23",
         {OffHook(), Dial("0888"), Wait(25 * 3600 + 62), OnHook()},
         {{"1 Mar 2024", "10:00:00", "OUT", "0888", "", "", "25:01:02"}, kEmpty}},
        {"other event codes change nothing",
         {Ring("555"), OffHook(), Wait(9), [](CallFixture& f) {
              // Codes other than the two hook events, -1 included, each narrowed to std::int16_t;
              // the expected row still gets exactly the nine seconds between off hook and on hook.
              for (const int code : {1, 4, 6, 26, 28, 30, 31, 32, -1}) f.handler.HookEvent(static_cast<std::int16_t>(code));
          }, OnHook()},
         {{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", "00:00:09"}}},
        {"control characters from the line become spaces",
         {Ring("12\t3\r\n"), OffHook(), Dial("4\t")},
         {{"1 Mar 2024", "10:00:00", "OUT", "4 ", "", "", ""},
          {"1 Mar 2024", "10:00:00", "IN", "12 3  ", "Unknown Caller", "Unknown Company", ""}}},
    };

    // A fresh fixture per case, so no grid row, setting or clock time carries from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        // Two entries share 0123456 and the cases expect the first, Jane Doe, to name a ring; for
        // a dial of 0777123 they expect Bob Dash, the later entry whose 07-77 12 the number begins
        // with once dashes and spaces are set aside, over Area's 0777.
        f.Book({{"Jane Doe", "0123456", "Acme"},
                {"John Roe", "0123456", "Second Match"},
                {"Spaced", "01 23-456", "Not For Incoming"},
                {"Area", "0777", "Shorter Match"},
                {"Bob Dash", "07-77 12", "Dashes Ltd"}});
        for (const Step& step : c.steps) step(f);

        EXPECT_EQ(DataRows(f.live), c.rows);
        // The log must hold exactly the title and the case's rows in the same order as the live
        // grid, so each case's rows describe both grids at once.
        std::string expected = kTitleLine;
        for (const Row& row : c.rows) expected += LogLine(row);
        EXPECT_EQ(f.CallsLog(), expected);
    }
}

TEST(CallSequences, TheCallsLogBytesOfAnAnsweredCall) {
    CallFixture f;
    f.Book({{"Jane Doe", "0123456", "Acme"}});
    // The row is written to calls.log as soon as the ring arrives, with the duration cells still
    // empty.
    f.handler.IncomingNumber("0123456");
    EXPECT_EQ(f.CallsLog(), kTitleLine + "1 Mar 2024\t10:00:00\tIN\t0123456\tJane Doe\tAcme\t\t\t\t\r\n");
    f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, so the on hook rewrites that same line with
    // 01:02:05 in column 7.
    f.clock.Advance(3725);
    f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
    EXPECT_EQ(f.CallsLog(), kTitleLine + "1 Mar 2024\t10:00:00\tIN\t0123456\tJane Doe\tAcme\t\t01:02:05\t\t\r\n");
}

TEST(CallSequences, ALoadedCallLogGetsANewRowWhereTheLiveGridFillsItsEmptyOne) {
    CallFixture f;
    // A loaded log with one data row and no empty row: the live grid still fills its own empty row
    // 1, but the log puts the new call on top and keeps the old row below.
    f.log.LoadFromText(kTitleLine + "29 Feb 2024\t09:00:00\tIN\t1\tOld\tOld Co\t\t00:00:01\t\t\r\n");
    f.handler.IncomingNumber("555");
    EXPECT_EQ(DataRows(f.live), (std::vector<Row>{{"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller",
                                                   "Unknown Company", ""}}));
    EXPECT_EQ(f.CallsLog(), kTitleLine + "1 Mar 2024\t10:00:00\tIN\t555\tUnknown Caller\tUnknown Company\t\t\t\t\r\n" +
                                "29 Feb 2024\t09:00:00\tIN\t1\tOld\tOld Co\t\t00:00:01\t\t\r\n");
}

// Only a row with every cell empty is filled in place: one that lacks its
// date but holds a call keeps it, in both grids, and the new call goes in
// above it.
TEST(CallSequences, ARowWithoutADateIsNotOverwrittenByTheNextCall) {
    CallFixture f;
    const Row undated = {"", "09:00:00", "IN", "0123", "Old", "Old Co", "00:00:01"};
    f.log.LoadFromText(kTitleLine + LogLine(undated));
    // Row 1 of the live grid gets the same undated call, so both grids start with a row that is
    // not every cell empty.
    for (std::size_t column = 0; column < kLiveColumns; ++column) f.live.SetCell(column, 1, undated[column]);
    f.handler.IncomingNumber("555");
    const Row ringing = {"1 Mar 2024", "10:00:00", "IN", "555", "Unknown Caller", "Unknown Company", ""};
    EXPECT_EQ(DataRows(f.live), (std::vector<Row>{ringing, undated}));
    EXPECT_EQ(f.CallsLog(), kTitleLine + LogLine(ringing) + LogLine(undated));
}

TEST(CallSequences, EachDialledCharacterIsSavedAtOnce) {
    CallFixture f;
    // A single digit already opens the OUT row and saves the log, including the blank row under it
    // as a line of nine empty TAB-terminated cells.
    f.handler.DialledCharacter("0");
    EXPECT_EQ(f.CallsLog(), kTitleLine + LogLine({"1 Mar 2024", "10:00:00", "OUT", "0", "", "", ""}) + LogLine(kEmpty));
    f.handler.DialledCharacter("7");
    EXPECT_EQ(f.CallsLog(), kTitleLine + LogLine({"1 Mar 2024", "10:00:00", "OUT", "07", "", "", ""}) + LogLine(kEmpty));
}

}  // namespace
}  // namespace calltest
