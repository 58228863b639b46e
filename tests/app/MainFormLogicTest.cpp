/*
 * Drives MainFormLogic through FakeHost, which records each request the logic makes of the window
 * as a short entry in calls and the text of each box in messages. Tests can then compare the exact
 * order of requests. FakeHost's fields choose its answers: the connect result, a deferred
 * reconnect, a missing device, and failing table saves. The tests cover start-up in FormCreate,
 * choosing a port, the once-a-second ControlChecked readings that notice a lost unit and try it
 * again, close requests with their saves and the close-to-taskbar rule, shutdown, and the reasons
 * DescribeMissingUnit gives.
 */
#include "app/main/startup/MainFormLogic.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main/startup/MissingUnit.h"
#include "app/files/UserError.h"
#include "tests/app/Golden.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Records what the logic asks of the window, in order.
class FakeHost : public MainFormHost {
public:
    // One entry per request, in order. Many tests clear it after FormCreate so that only later
    // requests are compared.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    // ConnectControl and ReconnectControl both return this. Per the tests, 0 counts as the unit
    // found, and other values such as -1 or 240 as not found.
    std::int16_t connectResult = 0;
    // When set, ReconnectControl returns no result at all instead of connectResult.
    bool reconnectDeferred = false;
    // What PortDeviceExists answers. The logic looks for the device before each reconnect attempt.
    bool deviceThere = true;
    std::string folder;  // where a "COMn" link is looked for
    // Make the next save throw UserError. The save counters below are raised first, so failed
    // attempts are counted too.
    bool callLogFails = false;
    bool phoneBookFails = false;
    int callLogSaves = 0;
    int phoneBookSaves = 0;

    void MarkPortItem(int port) override { calls.push_back("mark " + std::to_string(port)); }
    std::int16_t ConnectControl(const std::string& portName) override {
        calls.push_back("connect " + portName);
        return connectResult;
    }
    std::optional<std::int16_t> ReconnectControl(const std::string& portName) override {
        calls.push_back("reconnect " + portName);
        if (reconnectDeferred) return std::nullopt;
        return connectResult;
    }
    void DisconnectControl() override { calls.push_back("disconnect"); }
    void SetConnectionText(const std::string& text) override { calls.push_back("status " + text); }
    std::string DescribeMissingUnit(const std::string& portName) override {
        // Calls the real function with the test's folder, so each reason comes from the links and
        // folders the test created there.
        return ::DescribeMissingUnit(folder, portName);
    }
    bool PortDeviceExists(const std::string& portName) override {
        calls.push_back("look for " + portName);
        return deviceThere;
    }
    void ShowUnitState(bool present, const std::string& reason) override {
        // Only the "no unit" entry carries the reason, so tests can check the exact text the logic
        // passed on.
        calls.push_back(present ? "unit present" : "no unit: " + reason);
    }
    void SetGridHeaders() override { calls.push_back("headers"); }
    void Maximise() override { calls.push_back("maximise"); }
    void MinimiseToTaskbar() override { calls.push_back("minimise"); }
    void ShowMessage(const std::string& text) override {
        // Boxes are recorded as "message" here and "error" in ShowError, so tests can tell which
        // kind the logic asked for.
        calls.push_back("message");
        messages.push_back(text);
    }
    void ShowError(const std::string& text) override {
        calls.push_back("error");
        messages.push_back(text);
    }
    void SaveCallLog() override {
        ++callLogSaves;
        calls.push_back("save calls.log");
        // The thrown text is what the logic shows in a box, or returns from CloseForShutdown.
        if (callLogFails) throw UserError("Cannot create file \"calls.log\". No space left on device");
    }
    void SavePhoneBook() override {
        ++phoneBookSaves;
        calls.push_back("save phonebook.log");
        if (phoneBookFails) throw UserError("Can't write to file:\rphonebook.log");
    }
};

TEST(MainFormLogic, FirstStartCreatesTheSettingsFileAndConnectsCom1) {
    // No settings file exists yet, so FormCreate writes one that matches the callerid_new.ini
    // reference. It then starts with the defaults: item 1 marked, COM1 connected, prefix "18866"
    // and HTTP refresh on.
    TempFolder dir;
    FakeHost host;
    host.folder = dir.Path();
    TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
    logic.FormCreate();
    EXPECT_EQ(ReadFile(dir.File("callerid.ini")), Golden("callerid_new.ini"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mark 1", "connect COM1", "status Ringlore found", "headers",
                                                    "maximise"}));
    EXPECT_EQ(logic.Settings().PrefixNumber, "18866");
    EXPECT_TRUE(logic.Settings().HttpRefreshEnabled);
}

TEST(MainFormLogic, StartUpRemovesWhatAKilledSettingsSaveLeft) {
    TempFolder dir;
    // A process that no longer exists (pid 2^22 + 1 is above any pid_max).
    const std::string stray = dir.Write("callerid.ini.tmp.4194305.0", "[Comport]\r\nPo");
    // Before the settings are read, FormCreate removes the half-written temporary file of the
    // ended process. It then writes the normal new file, because no callerid.ini exists.
    FakeHost host;
    host.folder = dir.Path();
    TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
    logic.FormCreate();
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_EQ(ReadFile(dir.File("callerid.ini")), Golden("callerid_new.ini"));
}

TEST(MainFormLogic, PortValuesAndConnectResults) {
    // Per the cases, Port=7 connects COM7 but marks item 0. Unparsable text falls back to port 1,
    // and hexadecimal text is accepted. Any nonzero connect result gives the not-found status.
    const struct {
        const char* portLine;
        std::int16_t connectResult;
        std::vector<std::string> calls;
    } cases[] = {
        {"Port=3", 0, {"mark 3", "connect COM3", "status Ringlore found", "headers", "maximise"}},
        {"Port=7", 0, {"mark 0", "connect COM7", "status Ringlore found", "headers", "maximise"}},
        {"Port=abc", 0, {"mark 1", "connect COM1", "status Ringlore found", "headers", "maximise"}},
        {"Port=0x4", 0, {"mark 4", "connect COM4", "status Ringlore found", "headers", "maximise"}},
        {"Port=2", -1, {"mark 2", "connect COM2", "status Ringlore NOT found", "headers", "maximise"}},
        {"Port=2", 240, {"mark 2", "connect COM2", "status Ringlore NOT found", "headers", "maximise"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.Write("callerid.ini", std::string("[Comport]\r\n") + c.portLine + "\r\n");
        FakeHost host;
        host.folder = dir.Path();
        host.connectResult = c.connectResult;
        TSettings settings;
        MainFormLogic logic(host, dir.Path(), settings);
        std::vector<std::string> expected = c.calls;
        // A folder named COM2 makes the device exist. The reason it yields is expected at index 3:
        // after the connect and the status, before the headers.
        if (c.connectResult != 0) {
            // A device is there but no unit answers on it: the reason says so.
            std::filesystem::create_directory(dir.File("COM2"));
            expected.insert(expected.begin() + 3, "no unit: the unit on " + dir.File("COM2") + " does not answer");
        }
        logic.FormCreate();
        EXPECT_EQ(host.calls, expected) << c.portLine;
        // The file is not corrected until the next save.
        EXPECT_EQ(ReadFile(dir.File("callerid.ini")), std::string("[Comport]\r\n") + c.portLine + "\r\n");
    }
}

TEST(MainFormLogic, AnUnwritableSettingsFileIsReportedOnceAndStartUpGoesOnWithTheDefaults) {
    FakeHost host;
    TSettings settings;
    // The folder does not exist, so writing the settings fails. Exactly one box appears, before
    // any other request, and start-up goes on with the default Port 1 and HttpRefreshTime 5.
    MainFormLogic logic(host, "/nonexistent-folder-of-the-test/", settings);
    logic.FormCreate();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Unable to write to /nonexistent-folder-of-the-test/callerid.ini"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"message", "mark 1", "connect COM1", "status Ringlore found",
                                                    "headers", "maximise"}));
    EXPECT_EQ(logic.Settings().Port, 1);
    EXPECT_EQ(logic.Settings().HttpRefreshTime, 5);
}

TEST(MainFormLogic, ChoosingAPort) {
    // Choosing the port already in use shows nothing. Any other choice shows one restart message.
    // Per the cases, a move to port 1 has no "!" while the rest do. The new port is kept in the
    // settings every time.
    const struct {
        int before;
        int chosen;
        std::vector<std::string> messages;
    } cases[] = {
        {1, 1, {}},
        {3, 3, {}},
        {3, 1, {"Comport Changed\rPlease restart the program"}},
        {1, 2, {"Comport Changed!\rPlease restart the program"}},
        {1, 4, {"Comport Changed!\rPlease restart the program"}},
        {7, 3, {"Comport Changed!\rPlease restart the program"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.Write("callerid.ini", "[Comport]\r\nPort=" + std::to_string(c.before) + "\r\n");
        FakeHost host;
        host.folder = dir.Path();
        TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
        logic.FormCreate();
        host.calls.clear();
        logic.ChoosePort(c.chosen);
        EXPECT_EQ(host.messages, c.messages) << c.before << " -> " << c.chosen;
        // Only the setting changes: no new connection, no new marks.
        EXPECT_EQ(host.calls.size(), c.messages.size());
        EXPECT_EQ(logic.Settings().Port, c.chosen);
    }
}

TEST(MainFormLogic, AFailedControlShowsTheUnitAsNotFound) {
    // The first Failed reading sets the not-found status and reports the reason once. The second
    // Failed reading adds no requests, because the retry rounds are counted in checks.
    TempFolder dir;
    FakeHost host;
    host.folder = dir.Path();
    TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
    std::filesystem::create_directory(dir.File("COM1"));  // a device that is there
    logic.FormCreate();
    host.calls.clear();
    // A ready or busy control changes nothing.
    for (const auto reading : {ControlReading::Ready, ControlReading::Busy}) logic.ControlChecked(reading);
    EXPECT_TRUE(host.calls.empty());
    logic.ControlChecked(ControlReading::Failed);
    logic.ControlChecked(ControlReading::Failed);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"status Ringlore NOT found",
                                                    "no unit: the unit on " + dir.File("COM1") + " does not answer"}));
}

// Each test starts after FormCreate in a fresh folder, with calls cleared. The logic keeps
// references to host, dir and settings, so these members must be declared above it: members are
// built in declaration order.
struct CloseFixture : ::testing::Test {
    TempFolder dir;
    FakeHost host;
    TSettings settings;
    MainFormLogic logic{host, dir.Path(), settings};
    void SetUp() override {
        logic.FormCreate();
        host.calls.clear();
    }
};

TEST_F(CloseFixture, WithoutCloseToTaskbarEveryRequestSavesDisconnectsAndCloses) {
    // A close request saves both tables through the host and then disconnects. The settings file,
    // which the logic writes itself, shows the changed values, with the empty prefix written as
    // "PrefixNumber=".
    logic.Settings().Port = 3;
    logic.Settings().PrefixNumber = "";
    logic.Settings().HttpEnabled = true;
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Close);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"save calls.log", "save phonebook.log", "disconnect"}));
    const std::string ini = ReadFile(dir.File("callerid.ini"));
    EXPECT_NE(ini.find("[Comport]\r\nPort=3\r\n[HTTP]\r\nEnabled=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PrefixNumber=\r\n"), std::string::npos) << ini;
}

TEST_F(CloseFixture, CloseToTaskbarMinimisesUntilF11) {
    // With AllowCloseX set, every request returns Minimise but still saves everything, and the
    // flag itself is written to the settings. PressF11 lifts the rule, so the next request closes
    // and disconnects.
    logic.Settings().AllowCloseX = true;
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Minimise);
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Minimise);
    // A refused close still saved everything each time.
    EXPECT_EQ(host.callLogSaves, 2);
    EXPECT_EQ(host.phoneBookSaves, 2);
    EXPECT_NE(ReadFile(dir.File("callerid.ini")).find("AllowCloseX=1"), std::string::npos);
    logic.PressF11();
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Close);
    EXPECT_EQ(host.calls.back(), "disconnect");
}

TEST_F(CloseFixture, AnUnwritableSettingsFileIsReportedAndTheProgramStillEnds) {
    ::remove(dir.File("callerid.ini").c_str());
    ASSERT_EQ(::mkdir(dir.File("callerid.ini").c_str(), 0755), 0);  // a folder in the file's place
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Close);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Unable to write to " + dir.File("callerid.ini"));
    EXPECT_EQ(host.callLogSaves, 1);
    EXPECT_EQ(host.phoneBookSaves, 1);
    EXPECT_EQ(host.calls.back(), "disconnect");
}

TEST_F(CloseFixture, AFailedTableSaveKeepsTheWindowOnceThenTheProgramCanEnd) {
    // Runs once with calls.log failing and once with phonebook.log failing, so a failure of either
    // table alone keeps the window open.
    for (const bool callLog : {true, false}) {
        host.callLogFails = callLog;
        host.phoneBookFails = !callLog;
        host.calls.clear();
        host.messages.clear();
        EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::StayOpen);
        EXPECT_EQ(host.messages.size(), 1u);
        // Both tables were still tried, and the control stays connected.
        // A failed save is an error, with the error icon.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"save calls.log", "save phonebook.log", "error"}));
        // The saves succeed again (room was made): back to the normal rule.
        host.callLogFails = host.phoneBookFails = false;
        logic.Settings().AllowCloseX = true;
        // Minimise instead of StayOpen shows that a request whose saves succeed ends the failed
        // state and brings back the AllowCloseX rule.
        EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Minimise);
        logic.Settings().AllowCloseX = false;
    }
    // A second failing request in a row ends the program anyway.
    host.callLogFails = true;
    logic.Settings().AllowCloseX = true;
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::StayOpen);
    // Cleared so that back() is the last request of this second close alone.
    host.calls.clear();
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Close);
    EXPECT_EQ(host.calls.back(), "disconnect");
}

TEST_F(CloseFixture, ShutdownSavesEverythingAndListsWhatFailed) {
    // CloseForShutdown ignores AllowCloseX. It saves, disconnects and marks the close as
    // requested. It returns the failure texts in a list, so the second run returns the phone
    // book's text.
    logic.Settings().AllowCloseX = true;
    EXPECT_TRUE(logic.CloseForShutdown().empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"save calls.log", "save phonebook.log", "disconnect"}));
    EXPECT_TRUE(logic.CloseRequested());
    host.phoneBookFails = true;
    host.calls.clear();
    EXPECT_EQ(logic.CloseForShutdown(), (std::vector<std::string>{"Can't write to file:\rphonebook.log"}));
    EXPECT_TRUE(host.messages.empty());  // never a box at shutdown
}

}  // namespace

namespace {

// Checks once a second; returns the calls the logic made during them.
std::vector<std::string> Checks(MainFormLogic& logic, FakeHost& host, int count, ControlReading reading) {
    // Cleared first so the result holds only the requests made during these checks.
    host.calls.clear();
    for (int i = 0; i < count; ++i) logic.ControlChecked(reading);
    return host.calls;
}

// A unit that goes away is looked for again every few seconds, quietly (no
// box), with the reason told once; a unit that answers again is used.
TEST(MainFormLogic, AUnitThatComesBackIsFoundAgain) {
    // Per the checks below, the device is looked for once every kReconnectEveryChecks failed
    // checks, and a reconnect is tried only when the device is there. A reconnect that succeeds
    // does not count as the unit found until a Ready reading comes.
    TempFolder dir;
    FakeHost host;
    host.folder = dir.Path();
    TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
    // COM1 is a link to an adapter that is unplugged.
    std::filesystem::create_symlink(dir.File("ttyUSB0"), dir.File("COM1"));
    logic.FormCreate();
    ASSERT_TRUE(logic.UnitFound());
    const std::string gone =
        "no unit: " + dir.File("COM1") + " -> " + dir.File("ttyUSB0") + ": No such file or directory";

    EXPECT_EQ(Checks(logic, host, 1, ControlReading::Ready), std::vector<std::string>{});
    EXPECT_EQ(Checks(logic, host, 1, ControlReading::Failed),
              (std::vector<std::string>{"status Ringlore NOT found", gone}));
    // The device is still missing: a look is all a try costs.
    host.deviceThere = false;
    // Over a whole round there is exactly one look and no reconnect, because PortDeviceExists
    // answers false.
    EXPECT_EQ(Checks(logic, host, kReconnectEveryChecks, ControlReading::Failed),
              std::vector<std::string>{"look for COM1"});
    // The device is there, but the port does not open yet.
    host.deviceThere = true;
    host.connectResult = -1;
    EXPECT_EQ(Checks(logic, host, kReconnectEveryChecks, ControlReading::Failed),
              (std::vector<std::string>{"look for COM1", "reconnect COM1"}));
    // Handling events just now: the next check tries.
    host.reconnectDeferred = true;
    EXPECT_EQ(Checks(logic, host, kReconnectEveryChecks, ControlReading::Failed),
              (std::vector<std::string>{"look for COM1", "reconnect COM1"}));
    host.reconnectDeferred = false;
    host.connectResult = 0;  // the unit is back
    // After the deferred try, a single check is enough to try again; there is no wait for a full
    // round.
    EXPECT_EQ(Checks(logic, host, 1, ControlReading::Failed),
              (std::vector<std::string>{"look for COM1", "reconnect COM1"}));
    EXPECT_FALSE(logic.UnitFound());
    // Busy readings after the reconnect neither confirm the unit nor give it up.
    EXPECT_EQ(Checks(logic, host, 2, ControlReading::Busy), std::vector<std::string>{});
    EXPECT_EQ(Checks(logic, host, 1, ControlReading::Ready),
              (std::vector<std::string>{"status Ringlore found", "unit present"}));
    EXPECT_TRUE(logic.UnitFound());
    EXPECT_TRUE(host.messages.empty());
}

// A port that opens but whose unit never answers is given up and tried again.
TEST(MainFormLogic, AUnitThatNeverAnswersIsTriedAgain) {
    // The port opens at the retry, but every reading stays Busy. After kAnswerWaitChecks more
    // checks the logic sets the not-found status again, and the next round looks and reconnects
    // once more.
    TempFolder dir;
    FakeHost host;
    host.folder = dir.Path();
    TSettings settings;
    MainFormLogic logic(host, dir.Path(), settings);
    host.connectResult = -1;
    logic.FormCreate();
    EXPECT_FALSE(logic.UnitFound());
    host.connectResult = 0;
    EXPECT_EQ(Checks(logic, host, kReconnectEveryChecks, ControlReading::Busy),
              (std::vector<std::string>{"look for COM1", "reconnect COM1"}));
    EXPECT_EQ(Checks(logic, host, kAnswerWaitChecks, ControlReading::Busy),
              std::vector<std::string>{"status Ringlore NOT found"});
    EXPECT_EQ(Checks(logic, host, kReconnectEveryChecks, ControlReading::Busy),
              (std::vector<std::string>{"look for COM1", "reconnect COM1"}));
}

}  // namespace

namespace {

// The reason names the device the port stands for and the system's reason.
TEST(MissingUnit, TheReasonNamesTheDeviceAndWhy) {
    // Per the cases, a COM name is resolved in the given folder. A broken link names both the link
    // and its target along with the system's error text. A device that is there yields "does not
    // answer". A full path is used as it is, and COM0 is refused as a name.
    TempFolder dir;
    std::filesystem::create_symlink(dir.File("ttyUSB3"), dir.File("COM1"));
    std::filesystem::create_directory(dir.File("COM2"));
    const struct {
        std::string port;
        std::string reason;
    } cases[] = {
        {"COM1", dir.File("COM1") + " -> " + dir.File("ttyUSB3") + ": No such file or directory"},
        {"COM2", "the unit on " + dir.File("COM2") + " does not answer"},
        {dir.File("ttyACM0"), dir.File("ttyACM0") + ": No such file or directory"},
        {"COM0", "\"COM0\" is not a port name"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeMissingUnit(dir.Path(), c.port), c.reason) << c.port;
}

// A device the user may not open says so (checked as an ordinary user: root
// may open anything).
TEST(MissingUnit, ADeviceWithoutPermissionSaysSo) {
    TempFolder dir;
    const std::string device = dir.File("ttyS9");
    // An empty file with mode 0600 serves as a device that an ordinary user cannot open.
    WriteFile(device, "");
    ::chmod(device.c_str(), 0600);
    ::chmod(dir.Path().c_str(), 0755);
    const std::string expected = device + ": Permission denied";
    // The check runs in a child so that setuid affects only that process. The exit status carries
    // the result back: 0 on a match, 1 on a mismatch, 2 when switching user fails.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);  // nobody
        ::_exit(DescribeMissingUnit(dir.Path(), device) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
