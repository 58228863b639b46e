// The real program in a temporary program folder with the unit emulator as
// COM1, in situations users meet every day: a message box open at start-up,
// a hand-made phone book, a missing picture, a second start, a unit that is
// unplugged and comes back, no display. Whatever happens, every call rung is
// in calls.log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;
using testsupport::WaitForFileText;

// The program with the emulator linked as COM1 in its folder.
struct ProgramWithUnit : ::testing::Test {
    ProgramFolderCopy folder;
    std::unique_ptr<ChildProcess> unit;
    std::unique_ptr<ChildProcess> program;
    int units = 0;

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }

    std::string UnitLog() const { return folder.File("unitsim" + std::to_string(units) + ".txt"); }

    // A new emulator behind COM1; its frame log is UnitLog().
    void StartUnit() {
        ++units;
        std::filesystem::remove(folder.File("COM1"));
        unit = std::make_unique<ChildProcess>(std::string(BR_PROGRAM_DIR) + "/unitsim",
                                              std::vector<std::string>{"--link", folder.File("COM1")}, UnitLog());
        ASSERT_TRUE(unit->ReadLine().has_value()) << unit->Stderr();
        for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i)
            std::this_thread::sleep_for(20ms);
    }
    void StartProgram() {
        program = std::make_unique<ChildProcess>(folder.Executable(), std::vector<std::string>{},
                                                 folder.File("stderr.txt"));
    }
    // The program has connected to the current emulator.
    bool Connected() { return WaitForFileText(UnitLog(), "ack to clock reply", 20s); }
    bool CallsLogHas(const std::string& text) { return WaitForFileText(folder.File("calls.log"), text, 20s); }
    std::string Diagnosis() const {
        return "program: " + program->Stderr() + "\nunit: " + ReadFile(UnitLog()) + "\ncalls.log: " +
               (std::filesystem::exists(folder.File("calls.log")) ? ReadFile(folder.File("calls.log")) : "-");
    }
    void TearDown() override {
        if (program) {
            program->Signal(SIGTERM);
            (void)program->Wait(20s);
        }
    }
};

// Holds a TCP port on every address, as another program would.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Connections of an earlier test may linger in TIME_WAIT on the port;
        // a listener of ours still keeps every other listener off it.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0;
    }
    ~PortHolder() { ::close(fd_); }
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

bool SomethingListensOn(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

// The page server cannot bind at start-up: its box waits for a user nobody
// is (offscreen), and the calls of the run are recorded all the same.
TEST_F(ProgramWithUnit, CallsRungWhileAStartUpBoxIsOpenAreRecorded) {
    // Taken by this test, or already by another program: either way the
    // program's server cannot bind it.
    const PortHolder busy(8079);
    ASSERT_TRUE(busy.Held() || SomethingListensOn(8079));
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=1\r\n");
    StartUnit();
    StartProgram();
    ASSERT_TRUE(Connected()) << Diagnosis();
    unit->Write("ring 01632960111 Ann\n");
    unit->Write("offhook\n");
    unit->Write("onhook\n");
    unit->Write("ring 01632960222 Bob\n");
    EXPECT_TRUE(CallsLogHas("\tIN\t01632960111\t")) << Diagnosis();
    EXPECT_TRUE(CallsLogHas("\tIN\t01632960222\t")) << Diagnosis();
}

// A hand-made book of two columns names incoming and outgoing calls; an entry
// without a number never takes an outgoing call's name.
TEST_F(ProgramWithUnit, ATwoColumnPhoneBookNamesCallsBothWays) {
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    testsupport::WritePhoneBook(folder.File("phonebook.log"),
                                {.entries = {{"Ann", "0123456"}, {"Zed", ""}},
                                 .titles = {"NAME", "NUMBER"},
                                 .settings = testsupport::PhoneBookFile::Settings::WithoutFonts});
    StartUnit();
    StartProgram();
    ASSERT_TRUE(Connected()) << Diagnosis();
    unit->Write("ring 0123456\n");
    ASSERT_TRUE(CallsLogHas("\tIN\t0123456\tAnn\t\t")) << Diagnosis();
    unit->Write("offhook\n");
    unit->Write("onhook\n");
    unit->Write("offhook\n");
    unit->Write("dial 0123456\n");
    unit->Write("onhook\n");
    EXPECT_TRUE(CallsLogHas("\tOUT\t0123456\tAnn\t\t")) << Diagnosis();
    EXPECT_EQ(program->Stderr().find("vector"), std::string::npos) << program->Stderr();
}

// The hook pictures are decoration: without onhook.bmp the program starts,
// says so, and records calls.
TEST_F(ProgramWithUnit, WithoutAHookPictureTheProgramStartsAndRecords) {
    std::filesystem::remove(folder.File("onhook.bmp"));
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    StartUnit();
    StartProgram();
    ASSERT_TRUE(Connected()) << Diagnosis();
    unit->Write("ring 01632960333\n");
    unit->Write("offhook\n");
    unit->Write("onhook\n");
    EXPECT_TRUE(CallsLogHas("\tIN\t01632960333\t")) << Diagnosis();
    EXPECT_FALSE(program->Wait(500ms).has_value()) << Diagnosis();
}

// USB adapters drop out: once the device is back under the same name, the
// program finds the unit by itself and records calls again, the earlier
// ones kept.
TEST_F(ProgramWithUnit, AUnitThatComesBackIsUsedAgain) {
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    StartUnit();
    StartProgram();
    ASSERT_TRUE(Connected()) << Diagnosis();
    unit->Write("ring 01632960444\n");
    ASSERT_TRUE(CallsLogHas("\tIN\t01632960444\t")) << Diagnosis();

    testsupport::UnplugDevice(folder.File("COM1"));
    unit->Signal(SIGKILL);
    ASSERT_TRUE(unit->Wait(5s).has_value());
    // The reason, once, on standard error: the link now leads nowhere.
    ASSERT_TRUE(WaitForFileText(folder.File("stderr.txt"), "Ringlore NOT found: " + folder.File("COM1") + " -> ", 20s))
        << Diagnosis();

    StartUnit();
    ASSERT_TRUE(Connected()) << Diagnosis();
    ASSERT_TRUE(WaitForFileText(folder.File("stderr.txt"), "BrisaRinglore: Ringlore found", 20s)) << Diagnosis();
    unit->Write("ring 01632960555\n");
    EXPECT_TRUE(CallsLogHas("\tIN\t01632960555\t")) << Diagnosis();
    EXPECT_NE(ReadFile(folder.File("calls.log")).find("\tIN\t01632960444\t"), std::string::npos);
}

// A device that is not there is named with the system's reason.
TEST_F(ProgramWithUnit, AMissingDeviceIsNamedWithTheReason) {
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    std::filesystem::create_symlink(folder.File("ttyUSB7"), folder.File("COM1"));
    StartProgram();
    EXPECT_TRUE(WaitForFileText(folder.File("stderr.txt"),
                                "Ringlore NOT found: " + folder.File("COM1") + " -> " + folder.File("ttyUSB7") +
                                    ": No such file or directory",
                                20s))
        << program->Stderr();
    // The port's own report keeps the system's reason beside its fixed text.
    EXPECT_TRUE(WaitForFileText(folder.File("stderr.txt"),
                                "BrisaRinglore: the unit's port reported: CreateFile returned invalid handle: "
                                "No such file or directory (errno 2)",
                                5s))
        << program->Stderr();
}

// Start-up is over once the phone-book window has written its new file.
bool Started(const ProgramFolderCopy& folder) {
    return WaitForFileText(folder.File("phonebook.log"), "GenerelSettings", 20s);
}

// Two copies in one folder would undo each other's saves: the second start
// changes nothing and says why; a copy that was killed blocks nothing.
TEST_F(ProgramWithUnit, ASecondCopyInTheSameFolderEndsWithoutTouchingAnything) {
    folder.Write("callerid.ini", "[Comport]\r\nPort=9\r\n");
    StartProgram();
    ASSERT_TRUE(Started(folder)) << program->Stderr();
    const std::string book = ReadFile(folder.File("phonebook.log"));
    const std::string settings = ReadFile(folder.File("callerid.ini"));
    const auto names = folder.Names();

    ChildProcess second(folder.Executable(), {}, folder.Path() + "../second-stderr.txt");
    EXPECT_EQ(second.Wait(20s), 1);
    EXPECT_NE(second.Stderr().find("already running from " + folder.Path()), std::string::npos) << second.Stderr();
    std::filesystem::remove(folder.Path() + "../second-stderr.txt");
    EXPECT_EQ(folder.Names(), names);
    EXPECT_EQ(ReadFile(folder.File("phonebook.log")), book);
    EXPECT_EQ(ReadFile(folder.File("callerid.ini")), settings);
    EXPECT_FALSE(program->Wait(100ms).has_value());

    program->Signal(SIGKILL);
    ASSERT_TRUE(program->Wait(5s).has_value());
    std::filesystem::remove(folder.File("phonebook.log"));
    StartProgram();
    EXPECT_TRUE(Started(folder)) << program->Stderr();
}

// Without a display the program says so in one sentence and ends with 1,
// having written nothing.
TEST(ProgramWithoutDisplay, SaysSoAndEndsWithOne) {
    const struct {
        const char* display;  // DISPLAY, or none
    } cases[] = {{nullptr}, {":97"}};
    ::setenv("LC_ALL", "C.UTF-8", 1);
    for (const auto& c : cases) {
        ProgramFolderCopy folder;
        const auto before = folder.Names();
        ::unsetenv("QT_QPA_PLATFORM");
        ::unsetenv("WAYLAND_DISPLAY");
        if (c.display != nullptr) {
            ::setenv("DISPLAY", c.display, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        const std::string err = folder.Path() + "../stderr-display.txt";
        ChildProcess program(folder.Executable(), {}, err);
        EXPECT_EQ(program.Wait(20s), 1) << program.Stderr();
        EXPECT_EQ(program.Stderr(),
                  "BrisaRinglore: there is no display to show the program's window on; run it inside a desktop "
                  "session, or under a virtual X server (xvfb-run -a BrisaRinglore).\n");
        EXPECT_EQ(folder.Names(), before);
        std::filesystem::remove(err);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace
