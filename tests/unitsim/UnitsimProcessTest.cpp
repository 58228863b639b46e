// The emulator as users and other tests run it: a child process on a
// pseudo-terminal, driven through its script, standard input and signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unitsim/PcFrames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/Terminal.h"
#include "tools/unitsim/SimCommand.h"

namespace unitsim::test {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::OpenRaw;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteAll;

// The emulator executable as a child process.
class SimProcess : public testsupport::ChildProcess {
public:
    // Only the program path is fixed here; the rest of the behaviour comes from ChildProcess.
    SimProcess(const std::vector<std::string>& args, std::string stderrFile)
        : ChildProcess(std::string(BR_PROGRAM_DIR) + "/unitsim", args, std::move(stderrFile)) {}
};

class UnitsimProcess : public ::testing::Test {
protected:
    // The same path on every call, so processes started one after another in a test share one
    // file.
    std::string StderrFile() const { return dir.File("stderr.log"); }
    TempFolder dir;
};

// A closer for the PC's end of the line.
struct Fd {
    int fd;
    // A negative descriptor from a failed OpenRaw is left alone; closing ends the PC's session on
    // the line.
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

TEST_F(UnitsimProcess, AnswersTheClockWithScriptedCountsThenPlaysStdin) {
    const std::string script = dir.Write("counts.txt", "# counts for the test\ncounts 2 1 0\n");
    SimProcess sim({"--script", script}, StderrFile());
    // The emulator's first output line is the terminal path the PC must open; an empty result
    // means it never arrived.
    const std::string slave = sim.ReadLine().value_or("");
    ASSERT_FALSE(slave.empty());

    Fd pc{OpenRaw(slave)};
    ASSERT_GE(pc.fd, 0) << slave;
    WriteAll(pc.fd, kClockCommand);
    // The reply carries the script's counts 2 1 0; ReadBytes returns fewer bytes on timeout, so a
    // short reply shows up as a mismatch.
    EXPECT_EQ(ReadBytes(pc.fd, 15), (Bytes{0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0xDD}));
    // The ACK frees the emulator to send its next frame.
    WriteAll(pc.fd, {0x06});

    sim.Write("offhook\n");
    EXPECT_EQ(ReadBytes(pc.fd, 9), (Bytes{0x05, 0x06, 0xC0, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x26}));
    WriteAll(pc.fd, {0x06});

    // Quit ends the emulator with status 0, and the log must show the traffic in both directions.
    sim.Write("quit\n");
    EXPECT_EQ(sim.Wait(), 0);
    const std::string log = sim.Stderr();
    EXPECT_NE(log.find("pc>unit 12 0d a1"), std::string::npos) << log;
    EXPECT_NE(log.find("unit>pc 14 0c 00 00 00 00 00 00 00 00 02 01 00 00 dd  clock reply"), std::string::npos) << log;
    EXPECT_NE(log.find("unit>pc 05 06 c0 10 00 00 00 ff 26  status off hook"), std::string::npos) << log;
}

TEST_F(UnitsimProcess, LinkReplacesAnOldOneAndIsRemovedWhenTheEmulatorEnds) {
    // Each signal must end the emulator with status 0 and remove its link.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string link = dir.File("COM1");
        // Removed first so each round starts from the same stale link.
        fs::remove(link);
        fs::create_symlink("/nonexistent/old-device", link);

        SimProcess sim({"--link", link}, StderrFile());
        const std::string slave = sim.ReadLine().value_or("");
        ASSERT_FALSE(slave.empty());
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), slave);

        {
            Fd pc{OpenRaw(link)};
            ASSERT_GE(pc.fd, 0);
            WriteAll(pc.fd, {0x1B, 0x91});
            EXPECT_EQ(ReadBytes(pc.fd, 1), Bytes{0x06});
        }
        sim.Signal(signal);
        EXPECT_EQ(sim.Wait(), 0);
        // symlink_status is used so that a dangling link still counts as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    }
}

TEST_F(UnitsimProcess, LinkDoesNotReplaceARegularFile) {
    const std::string path = dir.Write("COM1", "keep me");
    SimProcess sim({"--link", path}, StderrFile());
    // Status 1 with the file left as it was: a regular file is never replaced.
    EXPECT_EQ(sim.Wait(), 1);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
    EXPECT_NE(sim.Stderr().find("not a symbolic link"), std::string::npos);
}

TEST_F(UnitsimProcess, KeepsAnsweringAfterStdinEndsAndThePcReopensTheLine) {
    SimProcess sim({}, StderrFile());
    const std::string slave = sim.ReadLine().value_or("");
    ASSERT_FALSE(slave.empty());
    // With standard input closed, the emulator must keep serving the line rather than exit.
    sim.CloseStdin();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round opens and closes the terminal again, as a PC would.
        Fd pc{OpenRaw(slave)};
        ASSERT_GE(pc.fd, 0);
        WriteAll(pc.fd, {0x1B, 0x91});
        EXPECT_EQ(ReadBytes(pc.fd, 1), Bytes{0x06});
    }
    // A status within 100 ms would mean the emulator quit on its own.
    EXPECT_FALSE(sim.Wait(std::chrono::milliseconds(100)).has_value()) << "ended on its own";
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
}

// A serial line loses what is sent while nobody listens; the pseudo-terminal
// would keep it and hand a stale off-hook to the next PC that opens the line.
TEST_F(UnitsimProcess, FramesNobodyReadAreNotDeliveredToALaterPc) {
    SimProcess sim({}, StderrFile());
    const std::string slave = sim.ReadLine().value_or("");
    ASSERT_FALSE(slave.empty());
    sim.Write("offhook\n");
    // Checks stderr every 10 ms, up to 300 times (3 s), until the one-second reply wait has logged
    // its miss.
    for (int i = 0; i < 300 && sim.Stderr().find("no reply") == std::string::npos; ++i) {
        usleep(10'000);
    }
    ASSERT_NE(sim.Stderr().find("no reply"), std::string::npos) << sim.Stderr();

    Fd pc{OpenRaw(slave)};
    ASSERT_GE(pc.fd, 0);
    WriteAll(pc.fd, {0x1B, 0x91});
    EXPECT_EQ(ReadBytes(pc.fd, 1), Bytes{0x06});
    // Within 50 ms nothing else arrives: the off-hook frame sent earlier is not handed to this PC.
    EXPECT_TRUE(ReadBytes(pc.fd, 1, std::chrono::milliseconds(50)).empty());
}

TEST_F(UnitsimProcess, BadCommandPrintsOneErrorLineAndTheNextOneRuns) {
    SimProcess sim({}, StderrFile());
    const std::string slave = sim.ReadLine().value_or("");
    Fd pc{OpenRaw(slave)};
    ASSERT_GE(pc.fd, 0);
    sim.Write("bogus thing\ndial 12x\nonhook\n");
    // The two bad lines send nothing, and the on-hook line after them still runs.
    EXPECT_EQ(ReadBytes(pc.fd, 9), (Bytes{0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x04, 0xFF, 0x32}));
    WriteAll(pc.fd, {0x06});
    sim.Write("quit\n");
    EXPECT_EQ(sim.Wait(), 0);

    std::istringstream log(sim.Stderr());
    int errors = 0;
    for (std::string line; std::getline(log, line);) {
        // Errors carry the source name and line number, so each bad line is counted exactly once.
        if (line.find("stdin:1: unknown command: bogus") != std::string::npos) ++errors;
        if (line.find("stdin:2: dial:") != std::string::npos) ++errors;
    }
    EXPECT_EQ(errors, 2) << sim.Stderr();
}

TEST_F(UnitsimProcess, HelpAndBadOptions) {
    {
        SimProcess sim({"--help"}, StderrFile());
        const std::string out = sim.ReadAllOutput();
        EXPECT_EQ(sim.Wait(), 0);
        // rfind with position 0 tests that the output starts with the usage text.
        EXPECT_EQ(out.rfind("usage: unitsim", 0), 0u) << out;
        EXPECT_NE(out.find("ring NUMBER [NAME]"), std::string::npos);
    }
    // An unknown option, and an option whose value is missing, each exit with status 2 and usage
    // on stderr.
    for (std::vector<std::string> args : {std::vector<std::string>{"--frobnicate"}, {"--link"}, {"--script"}}) {
        SimProcess sim(args, StderrFile());
        EXPECT_EQ(sim.Wait(), 2) << args[0];
        EXPECT_NE(sim.Stderr().find("usage: unitsim"), std::string::npos);
    }
    SimProcess missing({"--script", dir.File("no-such-script")}, StderrFile());
    // A script that cannot be read ends with status 1.
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_NE(missing.Stderr().find("cannot read script"), std::string::npos);
}

// The demo that the run script plays must hold only commands the emulator knows.
TEST(UnitsimDemo, EveryLineIsACommand) {
    // The demo is found relative to the test data directory.
    const std::string path = std::string(BR_TESTDATA_DIR) + "/../tools/unitsim/demo.txt";
    std::ifstream demo(path);
    ASSERT_TRUE(demo) << path;
    int commands = 0;
    std::string line;
    for (int n = 1; std::getline(demo, line); ++n) {
        const auto parsed = ParseCommand(line);
        // Parse errors fail the test but the loop goes on, so every bad line is reported; lines
        // that parse to NoCommand are not counted.
        if (const auto* error = std::get_if<ParseError>(&parsed)) ADD_FAILURE() << "line " << n << ": " << error->text;
        else if (!std::holds_alternative<NoCommand>(std::get<SimCommand>(parsed))) ++commands;
    }
    // At least one line must be a real command.
    EXPECT_GT(commands, 0);
}

}  // namespace
}  // namespace unitsim::test
