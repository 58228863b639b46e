// The main window as the user meets it: offscreen, in a program folder of its
// own, events raised through its handler slots, the dialogs answered by the
// seam.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>

#include "app/calllog/CallLogWindow.h"
#include "app/main/window/MainWindow.h"
#include "app/main/window/ProgramWindows.h"
#include "app/web/RemoteViewWindow.h"
#include "app/tavilib/ProgramFolder.h"
#include "app/windows/TrayIcon.h"
#include "app/windows/ListRuleDialog.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"
#include "tests/support/Terminal.h"
#include "tests/web/LoopbackClient.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// A program folder with the control's registration and the pictures; the
// port is one that does not exist, so the unit is "NOT found".
struct MainWindowFixture : ::testing::Test {
    // Members are destroyed in reverse order: form1 first, then parts, then data, which keeps the
    // lifetimes the comments promise.
    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<ProgramData> data;    // outlives the windows
    std::unique_ptr<ProgramParts> parts;  // outlives the main window
    std::unique_ptr<TForm1> form1;

    // Copies the control library, its registration and both hook pictures from the build's program
    // folder into the temporary one before any test runs.
    void SetUp() override {
        for (const char* name : {"libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
            std::filesystem::copy_file(std::string(BR_PROGRAM_DIR) + "/" + name, folder.File(name));
    }
    // Writes callerid.ini before anything reads it. A page port of 0 is passed as given, so the
    // server picks a port; a test may pass a taken port instead.
    void Start(const std::string& settings = "[Comport]\r\nPort=99\r\n", std::uint16_t pagePort = 0) {
        folder.Write("callerid.ini", settings);
        PageServer::Options anyPort;
        anyPort.port = pagePort;
        data = std::make_unique<ProgramData>(folder.Path(), WorkArea{1024, 768}, anyPort);
        parts = std::make_unique<ProgramParts>(*data);
        form1 = std::make_unique<TForm1>(*data, *parts);
        // The other program windows are created from the main form, so this must follow TForm1's
        // construction.
        CreateProgramWindows(*form1);
        // Every change the models report must keep Qt's model contract.
        auto* sorted = static_cast<QSortFilterProxyModel*>(form1->SortGrid1->model());
        // One tester watches the source model and one the sort proxy in front of it. Fatal mode
        // aborts the test on the first contract breach, and parenting both to form1 deletes them
        // with the window.
        new QAbstractItemModelTester(sorted->sourceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     form1.get());
        new QAbstractItemModelTester(sorted, QAbstractItemModelTester::FailureReportingMode::Fatal, form1.get());
    }
    // Only tests that called Start have a window to shut down; the result is ignored on purpose
    // with a void cast.
    void TearDown() override {
        if (form1) (void)form1->CloseForShutdown();
    }
    // Reads through the view's proxy model, so viewRow is the row as currently sorted, not the
    // stored order.
    QString Cell(int viewRow, int column) const {
        return form1->SortGrid1->model()->index(viewRow, column).data().toString();
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.messages) texts.push_back(m.text);
        return texts;
    }
};

// Flattens the menu bar into one list, indenting items by two spaces and sub-items by four. Every
// top-level action is expected to have a menu.
QStringList MenuTexts(QMenuBar* bar) {
    QStringList texts;
    for (QAction* top : bar->actions()) {
        texts << top->text();
        for (QAction* item : top->menu()->actions()) {
            texts << QStringLiteral("  ") + item->text();
            if (item->menu())
                for (QAction* sub : item->menu()->actions()) texts << QStringLiteral("    ") + sub->text();
        }
    }
    return texts;
}

TEST_F(MainWindowFixture, StartUpShowsTheMenuGridAndConnectionResult) {
    Start();
    EXPECT_EQ(form1->windowTitle(), QStringLiteral("Brisa Ringlore"));
    EXPECT_EQ(MenuTexts(form1->menuBar()),
              (QStringList{"&File", "  &Exit", "&Log", "  &Call Log", "  Calls &Kept by the Unit\u2026",
                           "  Calls with this &Number", "Phone Book", "  &Database", "  &Add Selected Number",
                           "  &Block this Number\u2026", "  A&llow this Number\u2026", "&Setup", "  &ComPort", "    COM&1", "    COM&2", "    COM&3",
                           "    COM&4", "  &HTTP", "  &General", "  &Integrations\u2026", "&About", "  About"}));
    EXPECT_FALSE(form1->Add1->isEnabled());
    // Only COM1 to COM4 have items, so port 99 leaves every item unchecked.
    for (QAction* item : form1->ComItems) EXPECT_FALSE(item->isChecked());  // port 99: no mark
    EXPECT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore NOT found"));
    EXPECT_FALSE(form1->LedBusy());
    EXPECT_TRUE(form1->windowState() & Qt::WindowMaximized);

    const QAbstractItemModel* grid = form1->SortGrid1->model();
    ASSERT_EQ(grid->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c) headers << grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Date", "Time", "Call", "Number", "Name", "Company", "Duration"}));
    // Before any call the grid already holds one empty row.
    EXPECT_EQ(grid->rowCount(), 1);  // the empty start row
    EXPECT_EQ(form1->SortGrid1->columnWidth(3), 200);
    EXPECT_EQ(form1->SortGrid1->columnWidth(4), 175);
    EXPECT_EQ(form1->SortGrid1->columnWidth(5), 175);
    EXPECT_EQ(form1->SortGrid1->columnWidth(2), 50);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Port=2 checks ComItems[1], since the items are zero-based. Choosing COM1 stores Port 1 and asks
// for a restart, but the check stays on the port actually opened in this run.
TEST_F(MainWindowFixture, ThePortMenuMarksThePortOfThisRunAndAChoiceWaitsForTheNextStart) {
    Start("[Comport]\r\nPort=2\r\n");
    EXPECT_TRUE(form1->ComItems[1]->isChecked());
    form1->ComItems[0]->trigger();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Comport Changed\rPlease restart the program"}));
    EXPECT_TRUE(form1->ComItems[1]->isChecked());
    EXPECT_FALSE(form1->ComItems[0]->isChecked());
    EXPECT_EQ(form1->Settings().Port, 1);
}

// Event 5 lights the busy lamp and event 27 puts it out. Event 27 also writes the call's duration
// into the grid and the log, where an unknown caller gets "Unknown Caller" and "Unknown Company".
TEST_F(MainWindowFixture, CallsArriveInTheGridAndTheTitle) {
    Start();
    form1->Tavi1PhoneNumberChanged("0123");
    EXPECT_EQ(Cell(0, 2), QStringLiteral("IN"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("0123"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Unknown Caller"));
    EXPECT_EQ(form1->windowTitle(), QStringLiteral("0123"));
    form1->Tavi1EventChanged(5);
    EXPECT_TRUE(form1->LedBusy());
    form1->Tavi1EventChanged(27);
    EXPECT_FALSE(form1->LedBusy());
    EXPECT_EQ(Cell(0, 6), QStringLiteral("00:00:00"));
    EXPECT_NE(ReadFile(folder.File("calls.log")).find("\tIN\t0123\tUnknown Caller\tUnknown Company\t"),
              std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// Calls 200, 300, 100 arrive in that order, so 100 is newest. Sorted by number the view reads 100,
// 200, 300. The duration from event 27 goes to call 100 only (view row 0), and the unsorted live
// grid still has it at row 1.
TEST_F(MainWindowFixture, SortingIsAViewAndNewCallsStillGoToTheTop) {
    Start();
    form1->Tavi1PhoneNumberChanged("200");
    form1->Tavi1PhoneNumberChanged("300");
    form1->Tavi1PhoneNumberChanged("100");
    // The user sorts by number, ascending.
    form1->SortGrid1->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("100"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("300"));
    // The newest call's duration lands on that call, wherever the view shows it.
    form1->Tavi1EventChanged(5);
    form1->Tavi1EventChanged(27);
    EXPECT_EQ(Cell(0, 6), QStringLiteral("00:00:00"));
    EXPECT_EQ(Cell(1, 6), QString());
    EXPECT_EQ(form1->LiveGrid().Cell(LIVE_NUMBER, 1), "100");
    EXPECT_EQ(form1->LiveGrid().Cell(LIVE_DURATION, 1), "00:00:00");
}

// Giving the view focus makes a cell current without the user choosing it, so Add stays disabled
// until a real mouse click on the row.
TEST_F(MainWindowFixture, AddSelectedNumberWaitsForTheUsersOwnSelection) {
    Start();
    form1->Tavi1PhoneNumberChanged("0123");
    form1->show();
    QApplication::setActiveWindow(form1.get());
    // A view makes a cell current when it gets the focus: nobody chose it.
    form1->SortGrid1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(form1->Add1->isEnabled());
    // The user clicks the call's row.
    const QRect cell = form1->SortGrid1->visualRect(form1->SortGrid1->model()->index(0, 3));
    QTest::mouseClick(form1->SortGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(form1->Add1->isEnabled());
    EXPECT_EQ(form1->Label1->text(), QStringLiteral("1"));
}

// RowSelected(1) stands in for the user's click. The timer lambda fills in the modal dialog and
// presses Add while Add1Click is still blocked inside it.
TEST_F(MainWindowFixture, AddSelectedNumberPutsTheEntryTheDialogHandsBackIntoThePhoneBook) {
    Start();
    form1->Tavi1PhoneNumberChanged("0123");
    form1->Handler().RowSelected(1);  // the user chose the call's row
    ASSERT_TRUE(form1->Add1->isEnabled());
    bool numberOffered = false;
    QTimer::singleShot(0, form1.get(), [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        numberOffered = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text() == QStringLiteral("0123");
        dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("Ann"));
        dialog->findChild<QPushButton*>(QStringLiteral("AddButton"))->click();
    });
    form1->Add1Click();  // returns when the dialog has closed
    EXPECT_TRUE(numberOffered);
    // The new entry becomes row 1 of the phone-book table and is written to phonebook.log as name,
    // number.
    EXPECT_EQ(data->PhoneBook().Table().Cell(PHONE_BOOK_NAME, 1), "Ann");
    EXPECT_EQ(data->PhoneBook().Table().Cell(PHONE_BOOK_NUMBER, 1), "0123");
    EXPECT_NE(ReadFile(folder.File("phonebook.log")).find("Ann,0123,"), std::string::npos);
}

// The missing offhook.bmp is reported in exactly one box. The busy lamp and the timing still work,
// so the duration is filled in on event 27.
TEST_F(MainWindowFixture, AMissingHookPictureIsReportedAndTheCallIsStillTimed) {
    Start();
    std::filesystem::remove(folder.File("offhook.bmp"));
    form1->Tavi1PhoneNumberChanged("0123");
    form1->Tavi1EventChanged(5);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("offhook.bmp"), std::string::npos) << dialogs.messages[0].text;
    EXPECT_TRUE(form1->LedBusy());
    form1->Tavi1EventChanged(27);
    EXPECT_EQ(Cell(0, 6), QStringLiteral("00:00:00"));
}

// COM57 in the program folder is linked to a pseudo-terminal nobody answers. The port opens
// ("found"), then the control gives up after about 5 s without a clock reply. The loop waits up to
// 20 s in 50 ms slices, and the 4 s floor checks it did not give up early. The link is removed
// first in case an earlier run left it.
TEST_F(MainWindowFixture, AUnitThatNeverAnswersIsShownAsNotFound) {
    // A terminal whose far end stays silent, as the port of this test program.
    testsupport::PtyPair line;
    ASSERT_TRUE(line.Ok());
    const std::string link = tavilib::ProgramFolder() + "COM57";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(line.SlavePath(), link);
    Start("[Comport]\r\nPort=57\r\n");
    EXPECT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore found"));  // the port opened
    EXPECT_EQ(form1->Tray()->ToolTip().toStdString(), "Brisa Ringlore\nUnit found");  // from the start
    // No answer to the clock command within 5 seconds: the control gives up.
    QElapsedTimer waited;
    waited.start();
    while (form1->TextPanel->text() == QStringLiteral("Ringlore found") && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(form1->TextPanel->text(), QStringLiteral("Ringlore NOT found"));
    EXPECT_GE(waited.elapsed(), 4000);
    // The lamp shows no line state, and the panel says why.
    EXPECT_FALSE(form1->UnitPresent());
    EXPECT_EQ(form1->LedPanel->toolTip(), QStringLiteral("No unit"));
    EXPECT_EQ(form1->TextPanel->toolTip(), QString::fromStdString("the unit on " + link + " does not answer"));
    EXPECT_EQ(form1->Tray()->ToolTip().toStdString(),
              "Brisa Ringlore\nNo unit: the unit on " + link + " does not answer");
    std::filesystem::remove(link);
}

// A second server holds the page port, so enabling HTTP fails to bind. That failure is boxed once
// at start and not again for three calls or the first timed page build. Once the port is free, the
// next call brings the server up with no further box.
TEST_F(MainWindowFixture, APageServerFailureIsToldOnceNotAtEveryCall) {
    PageServer::Options anyPort;
    anyPort.port = 0;
    PageServer other(anyPort);
    other.Start();
    Start("[Comport]\r\nPort=99\r\n[HTTP]\r\nEnabled=1\r\n", other.Port());
    const std::string busy = "Could not bind socket. Address and port are already in use.";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{busy});
    for (const char* number : {"0123", "0456", "0789"}) {
        form1->Tavi1PhoneNumberChanged(number);
        form1->Tavi1EventChanged(5);
        form1->Tavi1EventChanged(27);
    }
    form1->Timer1Timer();  // the first page build, ten seconds after start
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{busy});
    EXPECT_EQ(Cell(0, 3), QStringLiteral("0789"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("0123"));
    // The page is built all the same: it is served as soon as the port is free.
    other.Stop();
    form1->Tavi1PhoneNumberChanged("0999");
    ASSERT_TRUE(form1->Windows().remote->Server().IsActive());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{busy});
}

// With AllowCloseX=1, closing only minimises (close returns false) and calls.log is already
// written. After F11 the window really closes, and the setting stays in callerid.ini.
TEST_F(MainWindowFixture, CloseToTaskbarUntilF11) {
    Start("[Comport]\r\nPort=99\r\n[General]\r\nAllowCloseX=1\r\n");
    form1->show();
    EXPECT_FALSE(form1->close());
    EXPECT_TRUE(form1->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(std::filesystem::exists(folder.File("calls.log")));
    form1->FormKeyDownF11();
    EXPECT_TRUE(form1->close());
    EXPECT_NE(ReadFile(folder.File("callerid.ini")).find("AllowCloseX=1"), std::string::npos);
}

// A directory named calls.log makes the log write fail. The handler shows an Error box, yet the
// row is added and the next call is still handled.
TEST_F(MainWindowFixture, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    Start();
    // calls.log cannot be written: a folder stands in its place.
    std::filesystem::create_directory(folder.File("calls.log"));
    form1->Tavi1PhoneNumberChanged("0123");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().kind, ui::BoxKind::Error);
    EXPECT_NE(dialogs.messages.back().text.find("Cannot create file"), std::string::npos)
        << dialogs.messages.back().text;
    // The row is there and later events are handled.
    EXPECT_EQ(Cell(0, 3), QStringLiteral("0123"));
    form1->Tavi1PhoneNumberChanged("0456");
    EXPECT_EQ(Cell(0, 3), QStringLiteral("0456"));
}

// With HttpRefresh off, the first build happens on a call; before that a client gets an empty
// reply. Numbers are HTML-escaped and listed newest first. Ticking the refresh box with a time of
// 12 makes the next build, triggered here by event 27, carry the script with limit "12:00".
TEST_F(MainWindowFixture, ThePageFollowsTheCallsNewestFirstAndEscaped) {
    Start("[Comport]\r\nPort=99\r\n[HTTP]\r\nEnabled=1\r\n[HttpRefresh]\r\nEnabled=0\r\n");
    PageServer& server = form1->Windows().remote->Server();
    ASSERT_TRUE(server.IsActive());
    // No page before the first build: a client gets nothing.
    {
        webtest::LoopbackClient client(server.Port());
        client.Send("GET / HTTP/1.0\r\n\r\n");
        EXPECT_EQ(client.ReadToEnd().bytes, "");
    }
    form1->Tavi1PhoneNumberChanged("01<2>");
    form1->Tavi1PhoneNumberChanged("0\"3&");
    webtest::LoopbackClient client(server.Port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    const std::string page = client.ReadToEnd().bytes;
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page;
    const auto newer = page.find("<td width=\"20%\" align=\"center\">0&quot;3&amp;</td>\r\n");
    const auto older = page.find("<td width=\"20%\" align=\"center\">01&lt;2&gt;</td>\r\n");
    EXPECT_NE(newer, std::string::npos) << page;
    EXPECT_NE(older, std::string::npos) << page;
    EXPECT_LT(newer, older);
    EXPECT_EQ(page.find("<script>"), std::string::npos);  // "Auto refresh browser" is off
    // The refresh box ticked: the next build carries the script with the interval.
    form1->Windows().remote->CheckBox2->setChecked(true);
    form1->Settings().HttpRefreshTime = 12;
    form1->Tavi1EventChanged(27);
    webtest::LoopbackClient again(server.Port());
    again.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_NE(again.ReadToEnd().bytes.find("\r\n<script>\r\n<!--\r\nvar limit=\"12:00\"\r\n"), std::string::npos);
}

// The selected call of the live grid: its number onto a list (a number the
// phone book names is told to win) and its calls in the call log; a call
// without a number offers neither list.
TEST_F(MainWindowFixture, TheSelectedCallGoesOnAListOrShowsItsCalls) {
    // The phone book names the second number, so blocking it must show the note that the book
    // wins. "P" arrives first and is the withheld call, at view row 1.
    testsupport::WritePhoneBook(folder.File("phonebook.log"), {.entries = {{"Ann Lee", "01632 960333"}}});
    Start();
    form1->Tavi1PhoneNumberChanged("P");
    form1->Tavi1PhoneNumberChanged("01632960333");
    form1->show();
    QApplication::setActiveWindow(form1.get());
    auto* block = form1->SortGrid1->findChild<QAction*>(QStringLiteral("BlockAction"));
    auto* allow = form1->SortGrid1->findChild<QAction*>(QStringLiteral("AllowAction"));
    auto* calls = form1->SortGrid1->findChild<QAction*>(QStringLiteral("CallsWithNumberAction"));
    ASSERT_TRUE(block && allow && calls);
    EXPECT_TRUE(form1->SortGrid1->actions().contains(block));
    EXPECT_FALSE(block->isEnabled());  // nothing chosen yet
    EXPECT_FALSE(calls->isEnabled());

    const auto clickRow = [&](int viewRow) {
        const QRect cell = form1->SortGrid1->visualRect(form1->SortGrid1->model()->index(viewRow, 3));
        QTest::mouseClick(form1->SortGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(1);  // the withheld call
    EXPECT_FALSE(block->isEnabled());
    EXPECT_FALSE(allow->isEnabled());
    clickRow(0);
    ASSERT_TRUE(block->isEnabled());
    EXPECT_TRUE(calls->isEnabled());

    bool bookWins = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ListRuleDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The dialog creates BookNote only when the phone book names the number.
        bookWins = dialog->BookNote != nullptr;
        QTest::keyClicks(dialog->LabelEdit, QStringLiteral("Survey"));
        QTest::keyClick(dialog->LabelEdit, Qt::Key_Return);
    });
    block->trigger();
    EXPECT_TRUE(bookWins);
    // The block list holds one line, number then tab then label. Blocking does not create the
    // allow list.
    EXPECT_EQ(ReadFile(folder.File("blocklist.txt")), "01632960333\tSurvey\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("allowlist.txt")));

    QString filtered;
    // "Calls with this Number" opens the call log modally with its filter preset to the number;
    // reject ends that modal loop so trigger returns.
    QTimer::singleShot(0, [&] {
        auto* callLog = qobject_cast<TForm4*>(QApplication::activeModalWidget());
        ASSERT_NE(callLog, nullptr);
        filtered = callLog->findChild<QLineEdit*>(QStringLiteral("FilterEdit"))->text();
        callLog->reject();
    });
    calls->trigger();
    EXPECT_EQ(filtered, QStringLiteral("01632960333"));
}

}  // namespace
