// "Dial…" from the call log with the program's windows and the unit emulator
// on a pseudo-terminal: the dial goes out on the wire with the number's
// digits, the unit takes the line, the handset goes off hook and the program
// hangs up, and the call is kept in calls.log as an outgoing row. The
// control looks for "COMn" in the folder of the running executable, here
// the test program's, so the link gets a port number no other test uses.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/calllog/CallLogWindow.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/tavilib/ProgramFolder.h"
#include "tests/faults/ProgramWindowFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"
#include <signal.h>

namespace {

using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

struct DialWindow : ProgramWindowFixture {
    TempFolder dir;
    const std::string link = tavilib::ProgramFolder() + "COM63";
    std::unique_ptr<ChildProcess> unit;

    void SetUp() override {
        UseFolder(dir.Path());
        WriteFile(folder + "callerid.ini", "[Comport]\r\nPort=63\r\n");
        std::filesystem::remove(link);
        unit = std::make_unique<ChildProcess>(std::string(BR_PROGRAM_DIR) + "/unitsim",
                                              std::vector<std::string>{"--link", link}, dir.File("unitsim.txt"));
        ASSERT_TRUE(unit->ReadLine().has_value()) << unit->Stderr();
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::is_symlink(link); }));
    }
    void TearDown() override {
        ProgramWindowFixture::TearDown();
        testsupport::UnplugDevice(link);
        unit->Write("quit\n");
        if (!unit->Wait().has_value()) unit->Signal(SIGKILL);
        unit.reset();
        std::filesystem::remove(link);
    }
    // Starts the windows and waits until the unit has answered and the
    // program's check each second has found it.
    void StartWithTheUnit() {
        Start();
        ASSERT_TRUE(WaitFor([&] { return unit->Stderr().find("unit>pc 14 0c") != std::string::npos; }))
            << unit->Stderr();
        QTest::qWait(1500);
        ASSERT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore found"));
    }
    template <typename Done>
    bool WaitFor(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QTest::qWait(20);
        }
        return true;
    }
    bool UnitLogged(const std::string& text) {
        return WaitFor([&] { return unit->Stderr().find(text) != std::string::npos; });
    }
    // Makes `row` (from 0) of the window's grid current and picks "Dial…"
    // from its context menu.
    static void DialRow(QWidget* window, int row) {
        auto* grid = window->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        grid->setCurrentIndex(grid->model()->index(row, 0));
        auto* dial = grid->findChild<QAction*>(QStringLiteral("DialAction"));
        ASSERT_NE(dial, nullptr);
        ASSERT_TRUE(dial->isVisible());
        dial->trigger();
    }
};

TEST_F(DialWindow, ACallLogRowIsDialledHandedToTheHandsetAndKept) {
    StartWithTheUnit();
    Call("01632960444");  // an earlier call in the call log
    dialogs.yesNoAnswers.push_back(true);
    DialRow(form1->Windows().callLog, 0);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("Dial 01632960444?"), std::string::npos) << dialogs.questions[0];
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();

    ASSERT_TRUE(UnitLogged("dial 01632960444")) << unit->Stderr();
    ASSERT_TRUE(UnitLogged("unitsim: the unit takes the line")) << unit->Stderr();
    // The row is there while the unit dials.
    ASSERT_TRUE(WaitFor([&] {
        return ReadFile(folder + "calls.log").find("\tOUT\t01632960444") != std::string::npos;
    })) << ReadFile(folder + "calls.log");
    // While the program dials, a second dial is refused.
    dialogs.yesNoAnswers.push_back(true);
    DialRow(form1->Windows().callLog, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The line is in use."});

    unit->Write("offhook\n");
    ASSERT_TRUE(UnitLogged("hang up")) << unit->Stderr();
    EXPECT_TRUE(UnitLogged("unitsim: the unit releases the line")) << unit->Stderr();
    unit->Write("onhook\n");
    ASSERT_TRUE(WaitFor([&] { return !form1->LedBusy(); }));
    QTest::qWait(200);

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The line is in use."});
    EXPECT_TRUE(Close().empty());
    const std::string log = ReadFile(folder + "calls.log");
    EXPECT_NE(log.find("\tOUT\t01632960444\t"), std::string::npos) << log;
    // Exactly one dial and one hang-up went out.
    const std::string wire = unit->Stderr();
    EXPECT_EQ(wire.find("dial 01632960444"), wire.rfind("dial 01632960444")) << wire;
}

// The program ends while the unit still dials for it: the line is let go
// before the link closes, never left held.
TEST_F(DialWindow, ADialStillHoldingTheLineIsHungUpWhenTheProgramEnds) {
    StartWithTheUnit();
    Call("01632960444");
    dialogs.yesNoAnswers.push_back(true);
    DialRow(form1->Windows().callLog, 0);
    ASSERT_TRUE(UnitLogged("unitsim: the unit takes the line")) << unit->Stderr();
    EXPECT_TRUE(Close().empty());
    EXPECT_NE(unit->Stderr().find("unitsim: the unit releases the line"), std::string::npos) << unit->Stderr();
}

// The live grid's row: a withheld number is refused without a question.
TEST_F(DialWindow, AWithheldRowIsRefusedWithoutAskingOrDialling) {
    StartWithTheUnit();
    Call("Number Withheld");
    form1->Handler().RowSelected(1);
    auto* dial = form1->SortGrid1->findChild<QAction*>(QStringLiteral("DialAction"));
    ASSERT_NE(dial, nullptr);
    dial->trigger();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"There is no number to dial."});
    QTest::qWait(300);
    EXPECT_EQ(unit->Stderr().find("dial"), std::string::npos) << unit->Stderr();
}

// A phone-book entry written in international form is dialled in its
// national form; declining the question sends nothing.
TEST_F(DialWindow, APhoneBookEntryIsDialledInItsNationalForm) {
    WriteFile(folder + "integrations.ini", "[Numbers]\r\nCountry=GB\r\n");
    testsupport::WritePhoneBook(folder + "phonebook.log",
                                {.entries = {{"Ines Marlow", "+44 1632 960444", "Marlow Dental"}}});
    StartWithTheUnit();
    dialogs.yesNoAnswers.push_back(false);
    DialRow(form1->Windows().phoneBook, 0);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("Dial 01632960444?"), std::string::npos) << dialogs.questions[0];
    QTest::qWait(300);
    EXPECT_EQ(unit->Stderr().find("dial"), std::string::npos) << unit->Stderr();
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
}

}  // namespace
