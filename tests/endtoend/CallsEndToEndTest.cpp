// The real program, offscreen, in a copy of its folder, with the unit
// emulator as its COM1: calls are played on the emulator one command at a
// time and judged by what the program writes to calls.log after each step,
// then by the three files it leaves when SIGTERM ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/CallLogRows.h"
#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"

namespace {

using namespace std::chrono_literals;
using endtoend::CallRows;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;
using SystemClock = std::chrono::system_clock;

// Generous: a loaded two-core machine, or a sanitizer build, may be slow.
constexpr auto kStepTimeout = 60s;

const std::vector<std::string> kTitleRow = {"DATE", "TIME", "CALL", "NUMBER", "NAME", "COMPANY",
                                            "DIRECTORY NAME", "CALL DURATION", ""};

// The phone book in the program's own file format, its entries sorted by
// name as a load leaves them, so that the save at close gives back the same
// bytes. The second entry's number has a space and a dash (matched only by
// dialled numbers) and its company needs quotes.
std::string PhoneBookText() {
    return testsupport::PhoneBookFile{.entries = {
                                          {"Ann Example", "01632960333", "Acme Ltd"},
                                          {"Bob Dialled", "0161 496-0123", "Bob, Sons & Co"},
                                          {"Local Shop", "01134960000", "Shop Ltd"},
                                      }}
        .Text();
}

const std::string kDefaultSettings =
    "[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
    "[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=0\r\nPrefixNumber=18866\r\n"
    "PrefixBracket=0\r\nMuteSound=0\r\n";
const std::string kPrefixSettings =
    "[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
    "[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=1\r\nPrefixNumber=18866\r\n"
    "PrefixBracket=1\r\nMuteSound=0\r\n";

using SteadyClock = std::chrono::steady_clock;

// What a row of calls.log must hold. Date and time are checked for their
// shape and for lying within the test's run unless given exactly; a
// duration is empty, or "hh:mm:ss" of at least minSeconds and at most
// maxSeconds, or at most the time since `since` when that is given.
struct ExpectedCall {
    std::string call, number, name, company;
    bool timed = false;
    long minSeconds = 0;
    long maxSeconds = 0;
    std::optional<SteadyClock::time_point> since;
    std::string date, time;  // exact texts for a row that came from the file
};

ExpectedCall Untimed(std::string call, std::string number, std::string name, std::string company) {
    ExpectedCall expected;
    expected.call = std::move(call);
    expected.number = std::move(number);
    expected.name = std::move(name);
    expected.company = std::move(company);
    return expected;
}

// A call whose handset went down: it lasted at least minSeconds, and no
// longer than the time since `since`, a moment before its off hook.
ExpectedCall Timed(ExpectedCall call, long minSeconds, SteadyClock::time_point since) {
    call.timed = true;
    call.minSeconds = minSeconds;
    call.since = since;
    return call;
}

// Whole seconds from `since` to now, rounded up, plus one for the program's
// own rounding of the two moments it subtracts.
long SecondsSince(SteadyClock::time_point since) {
    const auto elapsed = SteadyClock::now() - since;
    return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(elapsed).count()) + 1;
}

std::string Show(const CallRows& rows) {
    std::ostringstream out;
    for (const auto& row : rows) {
        out << "  |";
        for (const auto& cell : row) out << cell << "|";
        out << "\n";
    }
    return out.str();
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // An emulator that died makes the next command fail, not the test
        // process vanish.
        ::signal(SIGPIPE, SIG_IGN);
        started_ = SystemClock::now();
    }

    // The emulator first (its link must exist when the program opens COM1),
    // then the program; ready once the program has acknowledged the unit's
    // answer to its clock command.
    void Start() {
        unit_.emplace(std::string(BR_PROGRAM_DIR) + "/unitsim", std::vector<std::string>{"--link", folder_.File("COM1")},
                      folder_.File("unitsim.txt"));
        const auto slave = unit_->ReadLine(kStepTimeout);
        ASSERT_TRUE(slave && slave->rfind("/dev/", 0) == 0) << unit_->Stderr();
        program_.emplace(folder_.Executable(), std::vector<std::string>{}, folder_.File("program.txt"));
        AwaitUnitLog("ack to clock reply", 1);
    }

    // One emulator command; the emulator plays it once the earlier ones are
    // done.
    void Play(const std::string& command) { unit_->Write(command + "\n"); }

    // Waits until the emulator's log holds `text` at least `count` times.
    void AwaitUnitLog(const std::string& text, int count) {
        const auto deadline = SteadyClock::now() + kStepTimeout;
        for (;;) {
            const std::string log = ReadFile(folder_.File("unitsim.txt"));
            int found = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= count) return;
            ASSERT_LT(SteadyClock::now(), deadline)
                << "waited for \"" << text << "\" x" << count << "\nunit log:\n" << log
                << "\nprogram:\n" << program_->Stderr();
            std::this_thread::sleep_for(10ms);
        }
    }

    // Waits until calls.log holds the expected calls (newest first), then
    // checks every cell: the texts exactly, the clock texts for their shape
    // and plausibility, and that the rows this step did not touch kept their
    // bytes.
    void AwaitCalls(const std::vector<ExpectedCall>& expected) {
        const auto deadline = SteadyClock::now() + kStepTimeout;
        CallRows rows;
        for (;;) {
            std::string bytes;
            try {
                bytes = ReadFile(folder_.File("calls.log"));
            } catch (const std::exception&) {
            }
            rows = endtoend::ParseCallLog(bytes);
            if (Reached(rows, expected)) break;
            if (SteadyClock::now() >= deadline) {
                ADD_FAILURE() << "calls.log did not reach the expected state; it holds:\n" << Show(rows)
                              << "program:\n" << program_->Stderr();
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        CheckRows(rows, expected);
        previous_ = rows;
    }

    void EndWithSigterm() {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(kStepTimeout), 0) << program_->Stderr();
    }

    ProgramFolderCopy folder_;
    std::optional<ChildProcess> unit_;
    std::optional<ChildProcess> program_;
    CallRows previous_;
    SystemClock::time_point started_;

private:
    // The step's save has come: as many rows as calls, and row 1 showing
    // what the step must have written last.
    static bool Reached(const CallRows& rows, const std::vector<ExpectedCall>& expected) {
        if (rows.size() != expected.size() + 1 || expected.empty() || rows[1].size() < 8) return false;
        const ExpectedCall& top = expected.front();
        const auto& row = rows[1];
        return row[2] == top.call && row[3] == top.number && row[4] == top.name && row[5] == top.company &&
               row[7].empty() != top.timed;
    }

    void CheckRows(const CallRows& rows, const std::vector<ExpectedCall>& expected) {
        SCOPED_TRACE("calls.log:\n" + Show(rows));
        EXPECT_EQ(rows[0], kTitleRow);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ExpectedCall& call = expected[i];
            const auto& row = rows[i + 1];
            SCOPED_TRACE("row " + std::to_string(i + 1));
            ASSERT_EQ(row.size(), 9u);
            EXPECT_EQ(row[2], call.call);
            EXPECT_EQ(row[3], call.number);
            EXPECT_EQ(row[4], call.name);
            EXPECT_EQ(row[5], call.company);
            EXPECT_EQ(row[6], "");
            EXPECT_EQ(row[8], "");
            if (!call.date.empty()) {
                EXPECT_EQ(row[0], call.date);
                EXPECT_EQ(row[1], call.time);
            } else {
                const auto when = endtoend::ParseDateAndTime(row[0], row[1]);
                ASSERT_TRUE(when) << "date \"" << row[0] << "\", time \"" << row[1] << "\"";
                EXPECT_GE(*when, std::chrono::floor<std::chrono::seconds>(started_) - 1s);
                EXPECT_LE(*when, SystemClock::now() + 1s);
            }
            if (!call.timed) {
                EXPECT_EQ(row[7], "");
            } else {
                const auto seconds = endtoend::ParseDuration(row[7]);
                ASSERT_TRUE(seconds) << "duration \"" << row[7] << "\"";
                EXPECT_GE(*seconds, call.minSeconds) << row[7];
                EXPECT_LE(*seconds, call.since ? SecondsSince(*call.since) : call.maxSeconds) << row[7];
            }
        }
        // Rows below the newest are the earlier rows, moved down by one when
        // this step added a row; a row the step only completed keeps its date
        // and time.
        if (previous_.empty()) return;
        const std::size_t added = rows.size() - previous_.size();
        ASSERT_LE(added, 1u);
        for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i], previous_[i - added]) << "row " << i;
        if (added == 0) {
            EXPECT_EQ(rows[1][0], previous_[1][0]);
            EXPECT_EQ(rows[1][1], previous_[1][1]);
        }
    }
};

TEST_F(EndToEnd, IncomingUnknownDialledAndWithheldCallsGoIntoTheCallLogStepByStep) {
    folder_.Write("phonebook.log", PhoneBookText());
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<ExpectedCall> calls;

    // A caller from the phone book rings and is answered. The unit sends a
    // leading 0 with a 9 before it; the program drops the 9 again.
    Play("ring 01632960333 ANN EXAMPLE");
    calls.insert(calls.begin(), Untimed("IN", "01632960333", "Ann Example", "Acme Ltd"));
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));
    const auto lifted = SteadyClock::now();
    Play("offhook");
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("ack to status off hook", 1));
    Play("onhook");
    calls[0] = Timed(calls[0], 0, lifted);
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));

    // An unknown caller whose number starts with 9: shown without it, and
    // not answered, so no duration.
    Play("ring 912345");
    calls.insert(calls.begin(), Untimed("IN", "12345", "Unknown Caller", "Unknown Company"));
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));

    // An outgoing call. "@" (digit code 16) before the first digit opens no
    // row and after it adds nothing; "*" and "#" reach the program as ";"
    // and "<" and are stored as "*" and "#". Named at on hook from the entry
    // written with a space and a dash.
    const std::string at = "raw 05 06 c0 00 00 00 00 10 25";
    const auto dialStart = SteadyClock::now();
    Play("offhook");
    Play(at);
    Play("dial 0");
    calls.insert(calls.begin(), Untimed("OUT", "0", "", ""));
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));
    // The off hook was handled before the first digit: the call lasts at
    // least as long as it is held from here.
    const auto held = SteadyClock::now();
    Play(at);
    Play("dial 1614960123*#");
    calls[0].number = "01614960123*#";
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));
    while (SteadyClock::now() - held < 2200ms) std::this_thread::sleep_for(50ms);
    Play("onhook");
    calls[0] = Timed(Untimed("OUT", "01614960123*#", "Bob Dialled", "Bob, Sons & Co"), 2, dialStart);
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));

    // A withheld number: the reason stands where the number would.
    Play("withheld");
    calls.insert(calls.begin(), Untimed("IN", "Number Withheld", "Unknown Caller", "Unknown Company"));
    ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));

    const std::string lastSaved = ReadFile(folder_.File("calls.log"));
    EndWithSigterm();
    EXPECT_EQ(ReadFile(folder_.File("calls.log")), lastSaved);
    EXPECT_EQ(ReadFile(folder_.File("callerid.ini")), kDefaultSettings);
    EXPECT_EQ(ReadFile(folder_.File("phonebook.log")), PhoneBookText());
}

TEST_F(EndToEnd, ADialledPrefixIsShownInBracketsAndLeftOutOfTheNaming) {
    folder_.Write("phonebook.log", PhoneBookText());
    folder_.Write("callerid.ini", kPrefixSettings);
    // An older call from an earlier run stays below the new ones.
    folder_.Write("calls.log",
                  "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
                  "2 Feb 2026\t10:11:12\tIN\t0123\tAnn\tAcme\t\t00:01:05\t\t\r\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectedCall older = Untimed("IN", "0123", "Ann", "Acme");
    older.timed = true;
    older.minSeconds = older.maxSeconds = 65;
    older.date = "2 Feb 2026";
    older.time = "10:11:12";
    std::vector<ExpectedCall> calls = {older};

    // With the prefix the number is shown bracketed and named by the local
    // number; without it the number stays as dialled.
    const struct {
        const char* dialled;
        const char* shown;
        const char* name;
        const char* company;
    } outgoing[] = {
        {"1886601134960000", "01134960000 [18866]", "Local Shop", "Shop Ltd"},
        {"01632960333", "01632960333", "Ann Example", "Acme Ltd"},
    };
    for (const auto& call : outgoing) {
        SCOPED_TRACE(call.dialled);
        const auto lifted = SteadyClock::now();
        Play("offhook");
        Play(std::string("dial ") + call.dialled);
        calls.insert(calls.begin(), Untimed("OUT", call.dialled, "", ""));
        ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));
        Play("onhook");
        calls[0] = Timed(Untimed("OUT", call.shown, call.name, call.company), 0, lifted);
        ASSERT_NO_FATAL_FAILURE(AwaitCalls(calls));
    }

    const std::string lastSaved = ReadFile(folder_.File("calls.log"));
    EndWithSigterm();
    EXPECT_EQ(ReadFile(folder_.File("calls.log")), lastSaved);
    EXPECT_EQ(ReadFile(folder_.File("callerid.ini")), kPrefixSettings);
    EXPECT_EQ(ReadFile(folder_.File("phonebook.log")), PhoneBookText());
}

}  // namespace
