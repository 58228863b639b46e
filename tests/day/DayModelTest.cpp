// The rules that work out what a day must leave behind, and the checks that
// compare a calls.log and a page with them: each check must notice the
// faults it is there for.
#include <gtest/gtest.h>

#include "tools/dayofcalls/DayCheck.h"
#include "tools/dayofcalls/DayFixture.h"
#include "tools/dayofcalls/DayModel.h"
#include "tools/dayofcalls/DayScript.h"

namespace {

using namespace dayofcalls;

// Works out the expected rows of a script against the day's phone book, with kDayPrefix as the
// dial prefix and the flag set, so that every test goes by one set of rules.
ExpectedDay Expect(const std::string& script) {
    return ExpectDay(script, DayPhoneBook(), DialPrefix{kDayPrefix, true});
}

TEST(DayModel, RowsOfEachKindOfCall) {
    // A raw line carrying DigitFrameHex(16). The cases below expect it to add nothing to a dialled
    // number, whether it comes before or after the first digit, and the hook test expects it to
    // make no row.
    const std::string dropped = "raw " + DigitFrameHex(16) + "\n";
    // Each case is one script and the single row it must give; durationMs is empty where the call
    // was never answered.
    const struct {
        const char* what;
        std::string script;
        const char* call;
        const char* number;
        const char* name;
        const char* company;
        std::optional<std::int64_t> durationMs;
    } cases[] = {
        {"named caller", "ring 01632960111 X\nsleep 300\noffhook\nsleep 2000\nonhook\n", "IN", "01632960111",
         "Nora Quill", "Quill & Daughters", 2000},
        {"missed caller stays untimed", "ring 01632960111\nsleep 900\n", "IN", "01632960111", "Nora Quill",
         "Quill & Daughters", std::nullopt},
        {"the book's spaces keep an incoming number unnamed", "ring 01174960555\n", "IN", "01174960555",
         "Unknown Caller", "Unknown Company", std::nullopt},
        {"plus sign becomes a space", "ring +441632960888\n", "IN", " 441632960888", "Unknown Caller",
         "Unknown Company", std::nullopt},
        {"a short number's leading 9 is taken off", "ring 912345\n", "IN", "12345", "Unknown Caller",
         "Unknown Company", std::nullopt},
        {"withheld", "withheld Someone\n", "IN", "Number Withheld", "Unknown Caller", "Unknown Company",
         std::nullopt},
        {"unavailable", "unavailable\nsleep 100\noffhook\nsleep 1500\nonhook\n", "IN", "Number Unavailable",
         "Unknown Caller", "Unknown Company", 1500},
        {"dialled, named through spaces and dashes", "offhook\nsleep 200\ndial 0163296\nsleep 50\ndial 0444\nsleep 3000\nonhook\n",
         "OUT", "01632960444", "Anna Field", "Field \"Farm\" Shop", 3250},
        {"prefix shown in brackets", "offhook\ndial 188660161496077\nsleep 1000\nonhook\n", "OUT",
         "0161496077 [18866]", "", "", 1000},
        {"prefix and a named local number", "offhook\ndial 188\ndial 664960999\nonhook\n", "OUT", "4960999 [18866]",
         "Local Taxi", "Cabs", 0},
        {"star and hash keys", "offhook\ndial *100#\nonhook\n", "OUT", "*100#", "Star Service", "Network", 0},
        {"dropped key before the first digit", "offhook\n" + dropped + "dial 4960999\nonhook\n", "OUT", "4960999",
         "Local Taxi", "Cabs", 0},
        {"dropped key after the first digit", "offhook\ndial 4\n" + dropped + "dial 960999\nonhook\n", "OUT",
         "4960999", "Local Taxi", "Cabs", 0},
    };
    // An answered incoming call lasts from offhook to onhook, so the named caller's 2000 ms leaves
    // out its 300 ms of ringing. The dialled call counts everything after lifting, 200 + 50 + 3000
    // = 3250 ms, including the time before and between its digits.
    for (const auto& c : cases) {
        const ExpectedDay day = Expect(c.script);
        // ASSERT leaves the test at the first script that does not give exactly one row, before
        // calls[0] is read.
        ASSERT_EQ(day.calls.size(), 1u) << c.what;
        const ExpectedCall& row = day.calls[0];
        EXPECT_EQ(row.call, c.call) << c.what;
        EXPECT_EQ(row.number, c.number) << c.what;
        EXPECT_EQ(row.name, c.name) << c.what;
        EXPECT_EQ(row.company, c.company) << c.what;
        EXPECT_EQ(row.durationMs, c.durationMs) << c.what;
    }
}

TEST(DayModel, HookWithoutDiallingAndStoredCallsMakeNoRow) {
    const ExpectedDay day = Expect("store 01632960111 Nora\nsleep 100\noffhook\nsleep 500\nonhook\n" + ("raw " + DigitFrameHex(16)) + "\n");
    // Neither the stored call nor lifting and hanging up without dialling makes a row.
    EXPECT_TRUE(day.calls.empty());
    EXPECT_EQ(day.storedCalls, 1u);
    // The length is the sum of the sleeps, 100 + 500 = 600 ms.
    EXPECT_EQ(day.lengthMs, 600);
}

TEST(DayModel, AMissedCallAboveKeepsTheNextAnsweredCallsDurationOffIt) {
    const ExpectedDay day = Expect("withheld\nsleep 1000\nring 07700900222\nsleep 100\noffhook\nsleep 4000\nonhook\n");
    ASSERT_EQ(day.calls.size(), 2u);
    // Rows come newest first. The call rung at 1000 ms is row 0 with its 4000 ms, and the withheld
    // call at 0 below it stays untimed because it was never answered.
    EXPECT_EQ(day.calls[0].name, "Mum");
    EXPECT_EQ(day.calls[0].durationMs, 4000);
    EXPECT_EQ(day.calls[1].durationMs, std::nullopt);
    EXPECT_EQ(day.calls[1].atMs, 0);
    EXPECT_EQ(day.calls[0].atMs, 1000);
}

TEST(DayModel, LinesItCannotPredictAreRefused) {
    // Each line follows a valid ring: a raw frame, a dial with a non-digit, an onhook with nothing
    // lifted and an unknown command must each make Expect throw ScriptError.
    for (const char* line : {"raw 1b d1\n", "dial 12x\n", "onhook\n", "jump\n"}) {
        const std::string script = std::string("ring 0123\n") + line;
        EXPECT_THROW(Expect(script), ScriptError) << line;
    }
}

TEST(DayScriptGenerator, ADayHasEveryKindOfCallAndOneOverMidnight) {
    DayPlan plan;
    plan.calls = 120;
    plan.midnightAtMs = 60000;
    const std::string script = GenerateDay(plan);
    const ExpectedDay day = Expect(script);
    // The script of this plan holds two stored calls, which count here but make no row.
    EXPECT_EQ(day.storedCalls, 2u);
    bool answeredOverMidnight = false;
    bool prefixed = false, dropped = false, star = false, withheld = false, unavailable = false, named = false,
         unknown = false, missed = false;
    for (const ExpectedCall& c : day.calls) {
        // An answered call spans midnight when it starts before midnightAtMs and its start plus
        // its duration ends after it.
        if (c.durationMs && c.atMs < plan.midnightAtMs && c.atMs + *c.durationMs > plan.midnightAtMs)
            answeredOverMidnight = true;
        prefixed |= c.number.ends_with("[18866]");
        star |= c.number == "*100#";
        withheld |= c.number == "Number Withheld";
        unavailable |= c.number == "Number Unavailable";
        named |= c.call == "IN" && c.name != "Unknown Caller";
        // Unknown callers exclude withheld and unavailable calls, whose number cells begin with
        // 'N'.
        unknown |= c.call == "IN" && c.name == "Unknown Caller" && c.number[0] != 'N';
        missed |= c.call == "IN" && !c.durationMs;
    }
    // A dropped key leaves no mark on any row, so it is looked for in the script text instead.
    dropped = script.find("raw " + DigitFrameHex(16)) != std::string::npos;
    EXPECT_TRUE(answeredOverMidnight && prefixed && dropped && star && withheld && unavailable && named && unknown &&
                missed);
    // The same seed gives the same day.
    EXPECT_EQ(GenerateDay(plan), script);
}

// A calls.log as the program should write it for `day`, its clock starting
// at `start`: date, time and duration from the script's times.
std::string IdealCallsLog(const ExpectedDay& day, std::int64_t start) {
    // The title line first, then one CRLF-ended row per expected call, newest first, then
    // yesterday's rows.
    std::string file = CallsLogTitleLine() + "\r\n";
    for (const ExpectedCall& c : day.calls) {
        // The clock time is the start plus the call's whole seconds into the script, so a start of
        // 23:59:50 and a call at 10500 ms give 00:00:00.
        const std::int64_t t = start + c.atMs / 1000;
        // The day of the month counts up from 15 by the whole days between the start and t, each
        // taken within a 365-day year. With a start of 23:59:50, a call 10 s in lands on the 16th.
        const std::int64_t dayOfMonth = 15 + (t % (86400 * 365)) / 86400 - (start % (86400 * 365)) / 86400;
        char date[32], time[32], duration[32] = "";
        std::snprintf(date, sizeof date, "%02lld Dec 2026", static_cast<long long>(dayOfMonth));
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", static_cast<long long>(t / 3600 % 24),
                      static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
        // A missed call leaves the duration cell empty; otherwise its whole seconds are shown as
        // hh:mm:ss, so 20000 ms gives 00:00:20.
        if (c.durationMs) {
            const long long s = *c.durationMs / 1000;
            std::snprintf(duration, sizeof duration, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        }
        // The cells are date, time, call, number, name, company, an empty cell, the duration and
        // two more empty cells, separated by TABs, with the row ending in CRLF.
        file += std::string(date) + "\t" + time + "\t" + c.call + "\t" + c.number + "\t" + c.name + "\t" + c.company +
                "\t\t" + duration + "\t\t\r\n";
    }
    for (const auto& row : YesterdaysRows()) {
        // Every cell of an old row is followed by a TAB, the last one included.
        for (const std::string& cell : row) file += cell + "\t";
        file += "\r\n";
    }
    return file;
}

// Only the first occurrence is replaced; text without from comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(DayCheck, TheCallsLogCheckFindsEachKindOfFault) {
    const ExpectedDay day = Expect(
        "ring 01632960111\nsleep 500\noffhook\nsleep 20000\nonhook\nsleep 1000\n"
        "offhook\ndial 01632960444\nsleep 3000\nonhook\nsleep 1000\nwithheld\n");
    std::int64_t start = 0;
    // Starting 10 s before midnight puts the first call on 15 Dec at 23:59:50 with 00:00:20, and
    // the later two on 16 Dec at 00:00:11 and 00:00:15. The faults below can therefore touch both
    // dates and the duration across midnight.
    ASSERT_TRUE(ParseMoment("15 Dec 2026", "23:59:50", &start));
    const std::string ideal = IdealCallsLog(day, start);
    ASSERT_NE(ideal.find("16 Dec 2026"), std::string::npos) << ideal;
    // The ideal file must pass with no problems, or every fault below could be found for the wrong
    // reason.
    EXPECT_EQ(CheckCallsLog(day, YesterdaysRows(), ideal, CheckSettings{start}), Problems{}) << ideal;

    // "a row lost" cuts from the first "16 Dec" through its CRLF, which is the newest row, the
    // withheld call.
    const struct {
        const char* fault;
        std::string file;
    } faults[] = {
        {"a name lost", Replaced(ideal, "Nora Quill", "Unknown Caller")},
        {"a row lost", Replaced(ideal, ideal.substr(ideal.find("16 Dec"), ideal.find("\r\n", ideal.find("16 Dec")) + 2 - ideal.find("16 Dec")), "")},
        {"the duration over midnight measured by time of day", Replaced(ideal, "00:00:20", "23:59:40")},
        {"the date kept over midnight", Replaced(ideal, "16 Dec 2026", "15 Dec 2026")},
        {"a dialled number cut", Replaced(ideal, "01632960444", "0163296044")},
        {"an earlier row changed", Replaced(ideal, "18:40:02", "18:40:03")},
        {"a TAB inside a cell", Replaced(ideal, "Anna Field", "Anna\tField")},
        {"the last line without its line end", ideal.substr(0, ideal.size() - 2)},
        {"another time shape", Replaced(ideal, "23:59:50", "11:59:50 PM")},
    };
    for (const auto& f : faults) {
        // Each replacement must really change the file, so a fault whose text was not found fails
        // here instead of passing as an unchanged file.
        ASSERT_NE(f.file, ideal) << f.fault;
        EXPECT_FALSE(CheckCallsLog(day, YesterdaysRows(), f.file, CheckSettings{start}).empty()) << f.fault;
    }
}

TEST(DayCheck, ThePageCheckFindsMissingAndAlteredRows) {
    // The outgoing call starts at 0 and lasts 2000 ms, and the ring at 2000 ms is never answered.
    const ExpectedDay day = Expect("offhook\ndial 4960999\nsleep 2000\nonhook\nring 01632960333\n");
    // The log is written by hand, newest row first. The company cell, angle brackets included, is
    // not among the page's six cells.
    const std::string log = CallsLogTitleLine() +
                            "\r\n16 Dec 2026\t00:00:02\tIN\t01632960333\tTobias Fenwick\tFenwick <Builders>\t\t\t\t\r\n"
                            "16 Dec 2026\t00:00:00\tOUT\t4960999\tLocal Taxi\tCabs\t\t00:00:02\t\t\r\n";
    // One table row of the page: six centred cells (date, time, call, number, name, duration),
    // each on its own CRLF line.
    auto block = [](const std::string& date, const std::string& time, const std::string& call,
                    const std::string& number, const std::string& name, const std::string& duration) {
        std::string b = "<tr>\r\n";
        for (const std::string* cell : {&date, &time, &call, &number, &name, &duration})
            b += "<td width=\"20%\" align=\"center\">" + *cell + "</td>\r\n";
        return b + "</tr>\r\n";
    };
    // The page is checked as a whole HTTP/1.0 reply, head included, as the "<titel>" case shows.
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n<html>\r\n<head>\r\n<title>Brisa Ringlore XP Call Log</title>\r\n";
    const std::string rows = block("16 Dec 2026", "00:00:02", "IN", "01632960333", "Tobias Fenwick", "") +
                             block("16 Dec 2026", "00:00:00", "OUT", "4960999", "Local Taxi", "00:00:02");
    // The page ends its rows with one empty row; without it the check fails.
    const std::string empty = block("", "", "", "", "", "");
    const std::string tail = "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(CheckPage(day, log, head + rows + empty + tail), Problems{});
    EXPECT_FALSE(CheckPage(day, log, head + rows + tail).empty()) << "the empty start row missing";
    // A name changed on the page, even to an escaped form, is reported.
    EXPECT_FALSE(CheckPage(day, log, Replaced(head + rows + empty + tail, "Local Taxi", "Local &amp; Taxi")).empty());
    EXPECT_FALSE(CheckPage(day, log, Replaced(head + rows + empty + tail, "<title>", "<titel>")).empty());
}

}  // namespace
