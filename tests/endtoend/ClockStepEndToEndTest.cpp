// The real program, offscreen, in a copy of its folder, with the unit
// emulator as its COM1 and its wall clock under libfaketime: the clock is
// set an hour forward, and in a second call an hour back, while a call is
// held. Each call's duration in calls.log must stay the few seconds it
// lasted.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/endtoend/CallLogRows.h"
#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;
using SteadyClock = std::chrono::steady_clock;

// Generous: a loaded two-core machine may be slow.
constexpr auto kStepTimeout = 60s;

// libfaketime cannot start inside a program built with AddressSanitizer: the
// program hangs before its first line.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Sets environment variables for the processes started while it lives.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first, it->second->c_str(), 1);
            else ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class ClockStep : public ::testing::Test {
protected:
    void SetUp() override {
        if (kAddressSanitizer) GTEST_SKIP() << "libfaketime cannot start inside an AddressSanitizer build";
        if (!std::filesystem::exists(BR_FAKETIME_LIBRARY))
            GTEST_SKIP() << "libfaketime is not installed (Debian package libfaketime)";
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::signal(SIGPIPE, SIG_IGN);
        SetOffset("+0");
    }

    // The program's wall clock runs `offset` ("+1h", "-1h") from the real
    // one from its next reading on. Replaced whole, so that libfaketime never
    // reads half a file.
    void SetOffset(const std::string& offset) {
        const std::string written = folder_.Write("clock-offset.new", offset + "\n");
        std::filesystem::rename(written, OffsetFile());
    }
    std::string OffsetFile() const { return folder_.File("clock-offset"); }

    // The emulator first (its link must exist when the program opens COM1),
    // then the program with libfaketime reading the offset file at every
    // wall-clock reading; its monotonic clock stays the real one. Ready once
    // the program has acknowledged the unit's answer to its clock command.
    void Start() {
        unit_.emplace(std::string(BR_PROGRAM_DIR) + "/unitsim", std::vector<std::string>{"--link", folder_.File("COM1")},
                      folder_.File("unitsim.txt"));
        const auto slave = unit_->ReadLine(kStepTimeout);
        ASSERT_TRUE(slave && slave->rfind("/dev/", 0) == 0) << unit_->Stderr();
        {
            ScopedEnvironment environment;
            environment.Set("LD_PRELOAD", BR_FAKETIME_LIBRARY);
            environment.Set("FAKETIME_TIMESTAMP_FILE", OffsetFile());
            environment.Set("FAKETIME_NO_CACHE", "1");
            environment.Set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
            program_.emplace(folder_.Executable(), std::vector<std::string>{}, folder_.File("program.txt"));
        }
        AwaitUnitLog("ack to clock reply", 1);
    }

    void Play(const std::string& command) { unit_->Write(command + "\n"); }

    // Waits until the emulator's log holds `text` at least `count` times.
    void AwaitUnitLog(const std::string& text, int count) {
        const auto deadline = SteadyClock::now() + kStepTimeout;
        for (;;) {
            const std::string log = ReadFile(folder_.File("unitsim.txt"));
            int found = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= count) return;
            ASSERT_LT(SteadyClock::now(), deadline) << "waited for \"" << text << "\" x" << count << "\nunit log:\n"
                                                    << log << "\nprogram:\n" << program_->Stderr();
            std::this_thread::sleep_for(10ms);
        }
    }

    // Waits until calls.log holds `calls` calls, the newest an incoming call
    // from `number` with a duration when `timed`; returns that row.
    std::vector<std::string> AwaitNewestCall(std::size_t calls, const std::string& number, bool timed) {
        const auto deadline = SteadyClock::now() + kStepTimeout;
        for (;;) {
            std::string bytes;
            try {
                bytes = ReadFile(folder_.File("calls.log"));
            } catch (const std::exception&) {
            }
            const endtoend::CallRows rows = endtoend::ParseCallLog(bytes);
            if (rows.size() == calls + 1 && rows[1].size() == 9 && rows[1][2] == "IN" && rows[1][3] == number &&
                rows[1][7].empty() != timed)
                return rows[1];
            if (SteadyClock::now() >= deadline) {
                ADD_FAILURE() << "calls.log did not reach " << calls << " calls with " << number
                              << " on top; it holds:\n" << bytes << "\nprogram:\n" << program_->Stderr()
                              << "\nunit log:\n" << ReadFile(folder_.File("unitsim.txt"));
                return {};
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    ProgramFolderCopy folder_;
    std::optional<ChildProcess> unit_;
    std::optional<ChildProcess> program_;
};

TEST_F(ClockStep, ACallKeepsTheLengthItLastedWhenTheWallClockIsSetDuringIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* step;
        const char* number;
    } calls[] = {
        {"+1h", "01632960333"},
        {"-1h", "07700900555"},
    };
    std::size_t count = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(std::string("wall clock set ") + call.step);
        SetOffset("+0");
        Play(std::string("ring ") + call.number);
        ++count;
        ASSERT_FALSE(AwaitNewestCall(count, call.number, false).empty());

        const auto lifted = SteadyClock::now();
        Play("offhook");
        ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("ack to status off hook", static_cast<int>(count)));
        // Time for the program to note the off hook before its clock moves,
        // and for the call to go on after it.
        std::this_thread::sleep_for(1500ms);
        SetOffset(call.step);
        std::this_thread::sleep_for(1500ms);
        Play("onhook");
        const std::vector<std::string> row = AwaitNewestCall(count, call.number, true);
        ASSERT_FALSE(row.empty());

        // Whole seconds since just before the off hook, rounded up, and one
        // more for the program's rounding: never near the hour the clock
        // moved.
        const long elapsed =
            static_cast<long>(std::chrono::ceil<std::chrono::seconds>(SteadyClock::now() - lifted).count()) + 1;
        const auto seconds = endtoend::ParseDuration(row[7]);
        ASSERT_TRUE(seconds) << "duration \"" << row[7] << "\"";
        EXPECT_GE(*seconds, 1) << row[7];
        EXPECT_LE(*seconds, elapsed) << row[7];
    }

    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(kStepTimeout), 0) << program_->Stderr();
}

}  // namespace
