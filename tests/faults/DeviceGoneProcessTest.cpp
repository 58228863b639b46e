// The real program against the unit emulator, whose pseudo-terminal goes away
// in the middle of a call when the emulator is killed: the program stays up,
// keeps its rows and saves them when it is asked to end.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;
using testsupport::WaitForFileText;

TEST(DeviceGoneProgram, TheProgramStaysUpKeepsItsRowsAndSavesThem) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ProgramFolderCopy folder;
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    ChildProcess unit(std::string(BR_PROGRAM_DIR) + "/unitsim", {"--link", folder.File("COM1")},
                      folder.File("unitsim.txt"));
    ASSERT_TRUE(unit.ReadLine().has_value()) << unit.Stderr();  // the terminal is ready
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i) std::this_thread::sleep_for(20ms);

    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    ASSERT_TRUE(WaitForFileText(folder.File("unitsim.txt"), "ack to clock reply", 20s)) << program.Stderr();
    unit.Write("ring 01632960777 Ann Field\n");
    ASSERT_TRUE(WaitForFileText(folder.File("calls.log"), "\tIN\t01632960777\t", 20s))
        << program.Stderr() << unit.Stderr();
    unit.Write("offhook\n");  // the call is under way
    ASSERT_TRUE(WaitForFileText(folder.File("unitsim.txt"), "ack to status off hook", 20s)) << unit.Stderr();

    testsupport::UnplugDevice(folder.File("COM1"));
    unit.Signal(SIGKILL);
    ASSERT_TRUE(unit.Wait(5s).has_value());
    EXPECT_FALSE(program.Wait(2s).has_value()) << "the program ended: " << program.Stderr();

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0) << program.Stderr();
    const std::string log = ReadFile(folder.File("calls.log"));
    EXPECT_NE(log.find("\tIN\t01632960777\t"), std::string::npos) << log;
}

}  // namespace
