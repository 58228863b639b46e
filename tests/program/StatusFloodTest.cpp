// The real program with a large calls.log and the unit emulator as COM1,
// flooded with the on-hook status frame over and over at the speed of a
// pseudo-terminal. A call rung after the flood reaches calls.log, the unit is
// never given up for lost, and SIGTERM still ends the program. Each step has
// a generous watchdog; the test judges outcomes, not timings.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;
using testsupport::WaitForFileText;

constexpr auto kWatchdog = 120s;
constexpr int kRows = 20'000;
constexpr int kFrames = 20'000;
// The unit's status frame with the on-hook bit, as the emulator sends it.
constexpr const char* kOnHookFrame = " 05 06 c0 00 00 00 04 ff 32";

const std::string kSettings =
    "[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
    "[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=0\r\nPrefixNumber=18866\r\n"
    "PrefixBracket=0\r\nMuteSound=0\r\n";

// A calls.log of earlier calls, each whole save of which takes its time.
std::string LargeCallLog() {
    std::string text = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";
    char row[160];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(row, sizeof row, "%d Dec 2026\t%02d:%02d:%02d\tIN\t0161496%04d\tCaller %05d\tCompany %05d\t\t00:01:%02d\t\t\r\n",
                      1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 10'000, i, i, i % 60);
        text += row;
    }
    return text;
}

std::size_t Lines(const std::string& text) {
    std::size_t lines = 0;
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

TEST(StatusFlood, TheCallAfterAFloodOfOnHookFramesIsRecordedAndSigtermEndsTheProgram) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::signal(SIGPIPE, SIG_IGN);
    ProgramFolderCopy folder;
    folder.Write("callerid.ini", kSettings);
    const std::string earlier = LargeCallLog();
    folder.Write("calls.log", earlier);

    ChildProcess unit(std::string(BR_PROGRAM_DIR) + "/unitsim", {"--link", folder.File("COM1")},
                      folder.File("unitsim.txt"));
    ASSERT_TRUE(unit.ReadLine(kWatchdog).has_value()) << unit.Stderr();
    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    ASSERT_TRUE(WaitForFileText(folder.File("unitsim.txt"), "ack to clock reply", kWatchdog)) << program.Stderr();

    std::string flood = "raw";
    flood.reserve(flood.size() + std::string(kOnHookFrame).size() * kFrames + 1);
    for (int i = 0; i < kFrames; ++i) flood += kOnHookFrame;
    unit.Write(flood + "\n");
    unit.Write("ring 01632960333\n");

    EXPECT_TRUE(WaitForFileText(folder.File("calls.log"), "\tIN\t01632960333\t", kWatchdog))
        << "the call after the flood is not in calls.log\n" << program.Stderr();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kWatchdog), 0) << program.Stderr();

    // The new call on top of every earlier row; the unit was never lost.
    const std::string calls = ReadFile(folder.File("calls.log"));
    EXPECT_EQ(Lines(calls), static_cast<std::size_t>(kRows) + 2);
    const std::size_t titleEnd = earlier.find("\r\n") + 2;
    const std::size_t newRowEnd = calls.find("\r\n", titleEnd) + 2;
    EXPECT_EQ(calls.substr(newRowEnd), earlier.substr(titleEnd)) << "the earlier rows changed";
    EXPECT_EQ(program.Stderr().find("NOT found"), std::string::npos) << program.Stderr();
}

}  // namespace
