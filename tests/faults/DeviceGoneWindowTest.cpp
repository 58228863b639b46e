// The serial device vanishes while the program runs (a USB adapter pulled
// out; here the far end of a pseudo-terminal closed): the window stays, with
// its rows, and status panel 2 says the unit is gone. The unit is the
// emulator; killing it closes its end of the terminal. The control looks for
// "COMn" in the folder of the running executable, here the test program's,
// so the link gets a port number no other test uses.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTableView>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>

#include "app/tavilib/ProgramFolder.h"
#include "tests/faults/ProgramWindowFixture.h"
#include <signal.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

struct DeviceGone : ProgramWindowFixture {
    TempFolder dir;
    const std::string link = tavilib::ProgramFolder() + "COM61";
    std::unique_ptr<ChildProcess> unit;

    void SetUp() override {
        UseFolder(dir.Path());
        WriteFile(folder + "callerid.ini", "[Comport]\r\nPort=61\r\n");
        std::filesystem::remove(link);
        unit = std::make_unique<ChildProcess>(std::string(BR_PROGRAM_DIR) + "/unitsim",
                                              std::vector<std::string>{"--link", link}, dir.File("unitsim.txt"));
        ASSERT_TRUE(unit->ReadLine().has_value()) << unit->Stderr();
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::is_symlink(link); }));
    }
    void TearDown() override {
        ProgramWindowFixture::TearDown();
        unit.reset();
        std::filesystem::remove(link);  // a killed emulator leaves it behind
    }
    // Starts the windows and waits until the unit has answered the clock
    // command: the control has found it.
    void StartWithTheUnit() {
        Start();
        ASSERT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore found"));
        ASSERT_TRUE(WaitFor([&] { return unit->Stderr().find("unit>pc 14 0c") != std::string::npos; }))
            << unit->Stderr();
        QTest::qWait(300);
        ASSERT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore found"));
    }
    void KillTheUnit() {
        testsupport::UnplugDevice(link);
        unit->Signal(SIGKILL);
        ASSERT_TRUE(unit->Wait().has_value());
    }
    // Lets the window handle what the control posts, until `done` or the time
    // runs out.
    template <typename Done>
    bool WaitFor(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QTest::qWait(20);
        }
        return true;
    }
};

TEST_F(DeviceGone, TheWindowKeepsItsRowsAndSavesThem) {
    StartWithTheUnit();
    Call("01632960777");
    form1->Tavi1PhoneNumberChanged("01632960888");  // a call under way
    form1->Tavi1EventChanged(5);

    KillTheUnit();
    QTest::qWait(1500);  // the control's threads meet the hang-up and stop

    EXPECT_EQ(form1->SortGrid1->model()->rowCount(), 2);
    form1->Tavi1EventChanged(27);  // the call in the grid still ends properly
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_TRUE(Close().empty());
    const std::string log = ReadFile(folder + "calls.log");
    EXPECT_NE(log.find("\tIN\t01632960777\t"), std::string::npos) << log;
    EXPECT_NE(log.find("\tIN\t01632960888\t"), std::string::npos) << log;
}

// The control lives on after the main window while the program ends: a call
// the unit sends then is read by nobody, and reaches neither the gone window
// nor the call log.
TEST_F(DeviceGone, AfterTheMainWindowIsGoneTheControlsEventsReachNothing) {
    StartWithTheUnit();
    form1.reset();
    const std::size_t before = unit->Stderr().size();
    unit->Write("ring 01632960777\n");
    ASSERT_TRUE(WaitFor([&] { return unit->Stderr().size() > before; })) << unit->Stderr();
    QTest::qWait(500);  // time for the control to post the call

    EXPECT_EQ(parts->Line().Reading(), ControlReading::Ready);
    parts.reset();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::string log = std::filesystem::exists(folder + "calls.log") ? ReadFile(folder + "calls.log") : "";
    EXPECT_EQ(log.find("01632960777"), std::string::npos) << log;
}

TEST_F(DeviceGone, StatusPanelTwoSaysTheUnitIsGone) {
    StartWithTheUnit();
    KillTheUnit();
    EXPECT_TRUE(WaitFor([&] { return form1->TextPanel->text() == QStringLiteral("Ringlore NOT found"); }))
        << form1->TextPanel->text().toStdString();
}

}  // namespace
