// tavi-watch end to end: the console host and the unit emulator as separate
// processes, the host started from a program folder of its own (executable,
// libtavi.so and the registration, as an install would lay them out).

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tools/tavi-watch/WatchCommands.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::TempFolder;

namespace {

const std::string kProgramDir = std::string(BR_PROGRAM_DIR) + "/";

class TaviWatch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"tavi-watch", "libtavi.so", "automation.reg"})
            fs::copy_file(kProgramDir + file, dir_.Path() + file);
    }

    // The emulator with its pseudo-terminal linked as COM1 in the folder.
    void StartUnit() {
        sim_ = std::make_unique<ChildProcess>(kProgramDir + "unitsim",
                                              std::vector<std::string>{"--link", dir_.Path() + "COM1"},
                                              dir_.Path() + "unitsim.log");
        ASSERT_TRUE(sim_->ReadLine().has_value()) << sim_->Stderr();
        ASSERT_TRUE(fs::is_symlink(dir_.Path() + "COM1"));
    }

    void StartWatch() {
        watch_ = std::make_unique<ChildProcess>(dir_.Path() + "tavi-watch", std::vector<std::string>{"COM1"},
                                                dir_.Path() + "watch.err");
        ASSERT_TRUE(watch_->WaitForLine("Connect 0")) << watch_->Stderr();
    }

    // Asks IsBusy until the unit's counters have been handled.
    void WaitUntilReady() {
        for (int i = 0; i < 100; ++i) {
            watch_->Write("IsBusy\n");
            const auto line = watch_->ReadLine();
            ASSERT_TRUE(line.has_value());
            if (*line == "IsBusy 0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "still busy";
    }

    // Sends a command and expects exactly the given reply as the next line.
    void Expect(const std::string& command, const std::string& reply) {
        watch_->Write(command + "\n");
        EXPECT_EQ(watch_->ReadLine().value_or("(nothing)"), reply) << command;
    }

    TempFolder dir_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> watch_;
};

TEST_F(TaviWatch, PrintsEventsAndRunsCommands) {
    StartUnit();
    StartWatch();
    WaitUntilReady();

    sim_->Write("ring 0123456789 J\xE9r\xF4me\n");
    const auto event = watch_->ReadLine();
    ASSERT_TRUE(event.has_value());
    ASSERT_EQ(event->rfind("PhoneNumberChanged ", 0), 0u) << *event;
    const std::string number = event->substr(event->find(' ') + 1);
    EXPECT_NE(number.find("0123456789"), std::string::npos);
    Expect("PhoneNumber 0", "PhoneNumber " + number);
    Expect("CallName 0", "CallName J\xC3\xA9r\xC3\xB4me");  // UTF-8 on the terminal

    sim_->Write("offhook\ndial 12\n");
    EXPECT_EQ(watch_->ReadLine().value_or(""), "EventChanged 5");
    EXPECT_EQ(watch_->ReadLine().value_or(""), "DialedChar 1");
    EXPECT_EQ(watch_->ReadLine().value_or(""), "DialedChar 2");

    const std::pair<const char*, const char*> errors[] = {
        {"Foo", "error unknown member Foo"},
        {"isbusy", "error unknown member isbusy"},
        {"\xC3\x96" "ffne", "error unknown member \xC3\x96" "ffne"},  // echoed as typed, not re-encoded
        {"PhoneNumber x", "error bad argument x (a number from -32768 to 32767)"},
        {"PhoneNumber 40000", "error bad argument 40000 (a number from -32768 to 32767)"},
        {"PhoneNumber", "error PhoneNumber needs a number"},
        {"IsBusy now", "error IsBusy takes no argument"},
        {"Dial", "error Dial needs a text"},
        {"Dial \xE4\xB8\xAD", "error bad argument (not text the control can take)"},
    };
    for (const auto& [command, reply] : errors) Expect(command, reply);

    Expect("Dial 0123", "Dial 0");
    // The unit's answer to the dial is an event of its own, printed whenever
    // the frame arrives: wait for it before asking anything else.
    EXPECT_EQ(watch_->ReadLine().value_or("(nothing)"), "DialAnswered 0");
    EXPECT_TRUE(testsupport::WaitForFileText(dir_.Path() + "unitsim.log", "dial 0123"));
    Expect("Status", "Status 1");
    Expect("MissedCalls", "MissedCalls 0");
    Expect("ComPort", "ComPort COM1");
    Expect("PhoneNumber 3", "PhoneNumber ");
    watch_->Write("quit\n");
    EXPECT_EQ(watch_->Wait(), 0);
    EXPECT_FALSE(watch_->ReadLine(std::chrono::milliseconds(100)).has_value());  // nothing after quit
}

TEST_F(TaviWatch, EndOfInputKeepsWatchingAndSignalsEndIt) {
    for (int signal : {SIGTERM, SIGINT}) {
        StartUnit();
        StartWatch();
        WaitUntilReady();
        watch_->CloseStdin();
        sim_->Write("offhook\n");
        EXPECT_EQ(watch_->ReadLine().value_or(""), "EventChanged 5") << signal;
        watch_->Signal(signal);
        EXPECT_EQ(watch_->Wait(), 0) << signal;
    }
}

TEST_F(TaviWatch, LastLineWithoutLineEndIsStillACommand) {
    StartUnit();
    StartWatch();
    watch_->Write("Status\nquit");
    watch_->CloseStdin();
    EXPECT_EQ(watch_->ReadLine().value_or(""), "Status 0");
    EXPECT_EQ(watch_->Wait(), 0);
}

// A port that cannot be opened: the control's reports follow the Connect
// result, each on a line of its own, the system's reason after the text.
TEST_F(TaviWatch, DeviceErrorsShowTheSystemsReason) {
    watch_ = std::make_unique<ChildProcess>(dir_.Path() + "tavi-watch",
                                            std::vector<std::string>{"/nonexistent/ttyT"},
                                            dir_.Path() + "watch.err");
    EXPECT_EQ(watch_->ReadLine().value_or("(nothing)"), "Connect -1");
    EXPECT_EQ(watch_->ReadLine().value_or("(nothing)"),
              "DeviceError CreateFile returned invalid handle: No such file or directory (errno 2)");
    EXPECT_EQ(watch_->ReadLine().value_or("(nothing)"), "DeviceError >2<");
    Expect("IsBusy", "IsBusy 1");
    watch_->Write("quit\n");
    EXPECT_EQ(watch_->Wait(), 0) << watch_->Stderr();
}

// Whatever a report holds, it stays one line of the output.
TEST(TaviWatchLines, ControlCharactersAreWrittenAsEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"SetCommState: Input/output error (errno 5)", "SetCommState: Input/output error (errno 5)"},
        {"Error closing port.\r\n", "Error closing port.\\r\\n"},
        {"a\tb\\c", "a\\tb\\\\c"},
        {std::string("\x1b\x7f", 2), "\\x1b\\x7f"},
        {"J\xC3\xA9r\xC3\xB4me", "J\xC3\xA9r\xC3\xB4me"},  // UTF-8 passes as it is
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(taviwatch::OneLine(text), line) << text;
}

TEST_F(TaviWatch, MissingRegistrationIsReported) {
    fs::remove(dir_.Path() + "automation.reg");
    ChildProcess watch(dir_.Path() + "tavi-watch", {"COM1"}, dir_.Path() + "watch.err");
    EXPECT_EQ(watch.Wait(), 1);
    EXPECT_NE(watch.Stderr().find("registration file " + dir_.Path() + "automation.reg is missing"),
              std::string::npos)
        << watch.Stderr();
    EXPECT_FALSE(watch.ReadLine(std::chrono::milliseconds(100)).has_value());
}

// A glitch on the line is not shown to anyone but is counted where the
// console monitor can show it; the call after it comes through whole.
TEST_F(TaviWatch, CountsTheFramesANoisyLineLeftUnfinished) {
    StartUnit();
    StartWatch();
    WaitUntilReady();
    Expect("DroppedFrames", "DroppedFrames 0");

    sim_->Write("raw 05 06\nsleep 1000\nring 0123456789\n");
    std::optional<std::string> line;
    std::string seen;
    while ((line = watch_->ReadLine(std::chrono::seconds(30))) && line->rfind("PhoneNumberChanged ", 0) != 0)
        seen += *line + "\n";
    ASSERT_TRUE(line.has_value()) << seen << watch_->Stderr() << testsupport::ReadFile(dir_.Path() + "unitsim.log");
    EXPECT_NE(line->find("0123456789"), std::string::npos) << *line;
    Expect("DroppedFrames", "DroppedFrames 1");
}

}  // namespace
