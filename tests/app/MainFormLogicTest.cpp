#include "app/main/MainFormLogic.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main/UserError.h"
#include "tests/app/Golden.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Records what the logic asks of the window, in order.
class FakeHost : public MainFormHost {
public:
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::int16_t connectResult = 0;
    bool callLogFails = false;
    bool phoneBookFails = false;
    int callLogSaves = 0;
    int phoneBookSaves = 0;

    void MarkPortItem(int port) override { calls.push_back("mark " + std::to_string(port)); }
    std::int16_t ConnectControl(const std::string& portName) override {
        calls.push_back("connect " + portName);
        return connectResult;
    }
    void DisconnectControl() override { calls.push_back("disconnect"); }
    void SetConnectionText(const std::string& text) override { calls.push_back("status " + text); }
    void SetGridHeaders() override { calls.push_back("headers"); }
    void Maximise() override { calls.push_back("maximise"); }
    void MinimiseToTaskbar() override { calls.push_back("minimise"); }
    void ShowMessage(const std::string& text) override {
        calls.push_back("message");
        messages.push_back(text);
    }
    void SaveCallLog() override {
        ++callLogSaves;
        calls.push_back("save calls.log");
        if (callLogFails) throw UserError("Cannot create file \"calls.log\". No space left on device");
    }
    void SavePhoneBook() override {
        ++phoneBookSaves;
        calls.push_back("save phonebook.log");
        if (phoneBookFails) throw UserError("Can't write to file:\rphonebook.log");
    }
};

TEST(MainFormLogic, FirstStartCreatesTheSettingsFileAndConnectsCom1) {
    TempFolder dir;
    FakeHost host;
    MainFormLogic logic(host, dir.Path());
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
    FakeHost host;
    MainFormLogic logic(host, dir.Path());
    logic.FormCreate();
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_EQ(ReadFile(dir.File("callerid.ini")), Golden("callerid_new.ini"));
}

TEST(MainFormLogic, PortValuesAndConnectResults) {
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
        host.connectResult = c.connectResult;
        MainFormLogic logic(host, dir.Path());
        logic.FormCreate();
        EXPECT_EQ(host.calls, c.calls) << c.portLine;
        // The file is not corrected until the next save.
        EXPECT_EQ(ReadFile(dir.File("callerid.ini")), std::string("[Comport]\r\n") + c.portLine + "\r\n");
    }
}

TEST(MainFormLogic, AnUnwritableSettingsFileIsReportedOnceAndStartUpGoesOnWithTheDefaults) {
    FakeHost host;
    MainFormLogic logic(host, "/nonexistent-folder-of-the-test/");
    logic.FormCreate();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Unable to write to /nonexistent-folder-of-the-test/callerid.ini"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"message", "mark 1", "connect COM1", "status Ringlore found",
                                                    "headers", "maximise"}));
    EXPECT_EQ(logic.Settings().Port, 1);
    EXPECT_EQ(logic.Settings().HttpRefreshTime, 5);
}

TEST(MainFormLogic, ChoosingAPort) {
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
        MainFormLogic logic(host, dir.Path());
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
    TempFolder dir;
    FakeHost host;
    MainFormLogic logic(host, dir.Path());
    logic.FormCreate();
    host.calls.clear();
    // Counts and a busy control's transient codes change nothing.
    for (const std::int16_t answer : std::initializer_list<std::int16_t>{0, 3, 6, 1}) logic.ControlChecked(answer);
    EXPECT_TRUE(host.calls.empty());
    logic.ControlChecked(kControlFailedStatus);
    logic.ControlChecked(kControlFailedStatus);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"status Ringlore NOT found"}));
}

struct CloseFixture : ::testing::Test {
    TempFolder dir;
    FakeHost host;
    MainFormLogic logic{host, dir.Path()};
    void SetUp() override {
        logic.FormCreate();
        host.calls.clear();
    }
};

TEST_F(CloseFixture, WithoutCloseToTaskbarEveryRequestSavesDisconnectsAndCloses) {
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
    for (const bool callLog : {true, false}) {
        host.callLogFails = callLog;
        host.phoneBookFails = !callLog;
        host.calls.clear();
        host.messages.clear();
        EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::StayOpen);
        EXPECT_EQ(host.messages.size(), 1u);
        // Both tables were still tried, and the control stays connected.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"save calls.log", "save phonebook.log", "message"}));
        // The saves succeed again (room was made): back to the normal rule.
        host.callLogFails = host.phoneBookFails = false;
        logic.Settings().AllowCloseX = true;
        EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Minimise);
        logic.Settings().AllowCloseX = false;
    }
    // A second failing request in a row ends the program anyway.
    host.callLogFails = true;
    logic.Settings().AllowCloseX = true;
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::StayOpen);
    host.calls.clear();
    EXPECT_EQ(logic.FormCloseQuery(), MainFormLogic::CloseOutcome::Close);
    EXPECT_EQ(host.calls.back(), "disconnect");
}

TEST_F(CloseFixture, ShutdownSavesEverythingAndListsWhatFailed) {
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
