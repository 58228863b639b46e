/*
 * Runs the line tests' three child processes: the unit emulator, a relay linking the emulator's
 * terminal to the folder's COM1, and the program. Each process writes its output to its own file
 * in the folder copy. StartUnit must come before StartRelay, because the relay is given the
 * terminal path that the emulator prints first. The waits poll the emulator's log and calls.log
 * until a deadline, and a failed wait attaches the ends of both logs.
 */
#include "tests/endtoend/LineFixture.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/Files.h"

namespace endtoend {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Port 1 (the folder's COM1) and no page server, so that runs in parallel
// never compete for port 8079.
const std::string kSettings =
    "[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
    "[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=0\r\nPrefixNumber=18866\r\n"
    "PrefixBracket=0\r\nMuteSound=0\r\n";

// A file that is not written yet reads as empty, so the polling loops simply try again.
std::string ReadOrEmpty(const std::string& path) {
    try {
        return testsupport::ReadFile(path);
    } catch (const std::exception&) {
        return {};
    }
}

std::string LastLines(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    // The text ends with a line end: count + 1 of them back.
    for (std::size_t n = 0; n <= count; ++n) {
        if (at == 0) return text;
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at + 1);
}

int Occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    // Searching again from at + 1 counts overlapping matches, so "aaa" holds "aa" twice.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

}  // namespace

std::string Show(const CallRows& rows) {
    std::ostringstream out;
    for (const auto& row : rows) {
        out << "  |";
        for (const auto& cell : row) out << cell << "|";
        out << "\n";
    }
    return out.str();
}

void LineEndToEnd::SetUp() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // A child that died makes the next command fail, not the test vanish.
    ::signal(SIGPIPE, SIG_IGN);
    folder_.Write("callerid.ini", kSettings);
}

void LineEndToEnd::StartUnit() {
    // The emulator's first output line is its terminal's path, which StartRelay links to.
    unit_.emplace(std::string(BR_PROGRAM_DIR) + "/unitsim", std::vector<std::string>{}, folder_.File("unitsim.txt"));
    const auto slave = unit_->ReadLine(kStepTimeout);
    ASSERT_TRUE(slave && slave->rfind("/dev/", 0) == 0) << unit_->Stderr();
    unitSlave_ = *slave;
}

void LineEndToEnd::StartRelay() {
    relay_.emplace(std::string(BR_PROGRAM_DIR) + "/linerelay",
                   std::vector<std::string>{"--link", folder_.File("COM1"), unitSlave_},
                   folder_.File("linerelay" + std::to_string(++relays_) + ".txt"));
    const auto slave = relay_->ReadLine(kStepTimeout);
    ASSERT_TRUE(slave && slave->rfind("/dev/", 0) == 0) << relay_->Stderr();
}

void LineEndToEnd::StartProgram(int clockReplies) {
    program_.emplace(folder_.Executable(), std::vector<std::string>{}, folder_.File("program.txt"));
    // The count covers the emulator's whole log, so a program started again in the same run must
    // wait for 2 replies.
    AwaitUnitLog("ack to clock reply", clockReplies);
}

void LineEndToEnd::StartAll(const std::vector<std::string>& unitCommands) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    for (const auto& command : unitCommands) Play(command);
    // Each command that keeps calls or sets a delay logs one line as it
    // runs: they have all run before anything can connect.
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("unitsim: ", static_cast<int>(unitCommands.size())));
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
}

void LineEndToEnd::StopAll() {
    if (program_) {
        program_->Signal(SIGTERM);
        (void)program_->Wait(kStepTimeout);
        program_.reset();
    }
    relay_.reset();
    unit_.reset();
    // With these removed, the next StartAll begins with no calls and no COM1 link.
    std::filesystem::remove(folder_.File("calls.log"));
    std::filesystem::remove(folder_.File("COM1"));
}

void LineEndToEnd::Play(const std::string& command) { unit_->Write(command + "\n"); }

void LineEndToEnd::AwaitUnitLog(const std::string& text, int count) {
    const auto deadline = SteadyClock::now() + kStepTimeout;
    while (Occurrences(ReadOrEmpty(folder_.File("unitsim.txt")), text) < count) {
        // A fatal assertion here returns from this helper only, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_LT(SteadyClock::now(), deadline) << "waited for \"" << text << "\" x" << count << "\n" << Diagnostics();
        std::this_thread::sleep_for(10ms);
    }
}

CallRows LineEndToEnd::Rows() const { return ParseCallLog(ReadOrEmpty(folder_.File("calls.log"))); }

bool LineEndToEnd::AwaitRows(const std::function<bool(const CallRows&)>& done, const std::string& what) {
    const auto deadline = SteadyClock::now() + kStepTimeout;
    for (;;) {
        const CallRows rows = Rows();
        if (done(rows)) return true;
        if (SteadyClock::now() >= deadline) {
            // The failure is not fatal, so the caller decides whether to go on. The returned false
            // says the wait ran out.
            ADD_FAILURE() << "calls.log never came to hold " << what << "; it holds:\n" << Show(rows) << Diagnostics();
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

void LineEndToEnd::EndWithSigterm() {
    program_->Signal(SIGTERM);
    // A wait that times out gives no exit code, which also fails this check.
    EXPECT_EQ(program_->Wait(kStepTimeout), 0) << Diagnostics();
}

std::string LineEndToEnd::Diagnostics() const {
    return "program's standard error:\n" + LastLines(ReadOrEmpty(folder_.File("program.txt")), 40) +
           "\nemulator's log (end):\n" + LastLines(ReadOrEmpty(folder_.File("unitsim.txt")), 60);
}

}  // namespace endtoend
