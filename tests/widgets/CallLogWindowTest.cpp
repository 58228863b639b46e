/*
 * Drives the call-log window TForm4 over a CallLogStore that reads calls.log from a temporary
 * folder. The tests cover loading and its startup message, export through the file dialog, rows
 * added while the window is open, and the filter box with and without a country for number
 * matching. RecordingDialogs records the message boxes and file dialogs shown and answers each
 * file dialog from the queued file names. Each test builds the store before the window, which
 * works on the store's table. It then attaches a model tester to the grid's model so every
 * reported change is checked.
 */
#include "app/calllog/CallLogWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <QAbstractItemModelTester>
#include <QTableView>
#include <filesystem>

#include "app/windows/TextTableModel.h"
#include "tests/support/Files.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// The title line the program writes: eight titles and two empty cells, separated by tabs and ended
// by CR LF. Every row in these files has the same ten cells.
constexpr const char* kTitleLine = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";

struct CallLogWindowTest : ::testing::Test {
    TempFolder folder;
    RecordingDialogs dialogs;

    // Finds the grid by its object name; a missing grid would dereference null.
    static QTableView& Grid(TForm4& window) {
        return *window.findChild<QTableView*>(QStringLiteral("StringAlignGrid1"));
    }
    // Reads the display text through the grid's own model, so the row numbers are those of the
    // filtered view, not of the table.
    static QString Shown(TForm4& window, int row, int column) {
        QAbstractItemModel& model = *Grid(window).model();
        return model.data(model.index(row, column)).toString();
    }
    // Every change the grid's model reports must keep Qt's model contract.
    static void Check(TForm4& window) {
        // The tester is parented to the window and lives as long as it does.
        new QAbstractItemModelTester(Grid(window).model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     &window);
    }
    static void Export(TForm4& window) {
        window.findChild<QPushButton*>(QStringLiteral("ExportButton"))->click();
    }
    static QLineEdit& Filter(TForm4& window) { return *window.findChild<QLineEdit*>(QStringLiteral("FilterEdit")); }
    // The numbers of the rows the grid shows, top to bottom.
    static std::string ShownNumbers(TForm4& window) {
        std::string numbers;
        for (int row = 0; row < Grid(window).model()->rowCount(); ++row) {
            numbers += (row > 0 ? "," : "") + Shown(window, row, 3).toStdString();
        }
        return numbers;
    }
};

// Four calls, the newest first: number, name, company.
const std::string kFourCalls = std::string(kTitleLine) +
                               "01/02/2024\t10:00:00\tIN\t01632 960333\tAnn Lee\tAcme\t\t\t\t\r\n"
                               "01/02/2024\t09:00:00\tIN\t+44 1632 960999\tBOB\t\t\t\t\t\r\n"
                               "01/02/2024\t08:00:00\tOUT\t(01632) 960-333\t\tAcme Removals\t\t\t\t\r\n"
                               "01/02/2024\t07:00:00\tIN\tP\t\t\t\t\t\t\r\n";

TEST_F(CallLogWindowTest, LoadsCallsLogAndShowsItUnderTheProgramsTitles) {
    // The file's own first line is replaced by the program's titles when the table is shown.
    folder.Write("calls.log", "old titles\r\n01/02/2024\t10:00:00\tIN\t0123\tAnn\tAcme\t\t00:01:00\t\t\r\n");
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);

    EXPECT_EQ(store.StartupMessage(), std::nullopt);
    EXPECT_EQ(window.windowTitle(), "Ringlore Call Log");
    // The window size, the column widths, the 18-pixel rows and the read-only cells are all fixed
    // by the window itself, not by the file.
    EXPECT_EQ(window.size(), QSize(689, 478));
    QTableView& grid = Grid(window);
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(Shown(window, 0, 3), "0123");
    EXPECT_EQ(Shown(window, 0, 4), "Ann");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "DATE");
    EXPECT_EQ(grid.model()->headerData(7, Qt::Horizontal).toString(), "CALL DURATION");
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    const int widths[] = {98, 92, 63, 150, 100, 100, 130, 110, 64};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(grid.horizontalHeader()->sectionSize(c), widths[c]) << c;
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 18);
}

// With no calls.log the table holds the titles and one row of ten empty cells, and no file is
// created.
TEST_F(CallLogWindowTest, WithoutCallsLogTheGridHasTheTitlesAndOneEmptyRow) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    EXPECT_EQ(store.StartupMessage(), std::nullopt);
    EXPECT_EQ(Grid(window).model()->rowCount(), 1);
    EXPECT_EQ(window.Table().Serialise(), std::string(kTitleLine) + "\t\t\t\t\t\t\t\t\t\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("calls.log")));
}

TEST_F(CallLogWindowTest, AnUnreadableCallsLogIsReportedAndTheTitlesAreStillSet) {
    // A directory named calls.log makes the read fail. The message quotes the path and gives the
    // system's reason, and the table is still set up as if the file were empty.
    std::filesystem::create_directory(folder.File("calls.log"));
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    EXPECT_EQ(store.StartupMessage(), "Cannot open file \"" + folder.File("calls.log") + "\". Is a directory");
    EXPECT_EQ(window.Table().Serialise(), std::string(kTitleLine) + "\t\t\t\t\t\t\t\t\t\r\n");
}

TEST_F(CallLogWindowTest, ExportWritesExactlyTheBytesOfCallsLog) {
    folder.Write("calls.log", std::string(kTitleLine) + "d\tt\tOUT\t555\tx\ty\t\t\t\t\r\n");
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    // The new row goes in at table row 1, above the row from the file, and SaveCallLog writes the
    // whole table to calls.log.
    window.Table().InsertCallRow();
    window.Table().SetCell(CALL_LOG_NUMBER, 1, "0161 496");
    ASSERT_EQ(window.SaveCallLog(), std::nullopt);

    // Queued names answer the next file dialogs in order.
    dialogs.fileNames.push_back(QString::fromStdString(folder.File("export.csv")));
    Export(window);

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "*.csv");
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "csv");
    EXPECT_TRUE(dialogs.messages.empty());
    // The export is a byte-for-byte copy of what SaveCallLog wrote, with the same tabs and CR LF
    // endings.
    EXPECT_EQ(ReadFile(folder.File("export.csv")), ReadFile(folder.File("calls.log")));
    EXPECT_EQ(ReadFile(folder.File("export.csv")),
              std::string(kTitleLine) + "\t\t\t0161 496\t\t\t\t\t\t\r\nd\tt\tOUT\t555\tx\ty\t\t\t\t\r\n");
}

TEST_F(CallLogWindowTest, ExportReplacesAnExistingFileWithoutAsking) {
    const std::string target = folder.Write("old.csv", "something else entirely");
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    dialogs.fileNames.push_back(QString::fromStdString(target));
    Export(window);
    // An existing target is overwritten without any question box.
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(ReadFile(target), window.Table().Serialise());
}

TEST_F(CallLogWindowTest, ExportCancelledWritesNothing) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    // The folder stays empty afterwards, so a cancelled export does not even create calls.log.
    Export(window);  // no file name queued: the dialog is cancelled
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

TEST_F(CallLogWindowTest, ExportFailureIsReportedWithTheFileAndTheReason) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    // The path goes through a folder that does not exist, so creating the file fails with the
    // system's reason.
    const std::string target = folder.File("missing/export.csv");
    dialogs.fileNames.push_back(QString::fromStdString(target));
    Export(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Cannot create file \"" + target + "\". No such file or directory");
}

TEST_F(CallLogWindowTest, ShowsRowsAddedWhileItIsOpen) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    window.show();
    QTableView& grid = Grid(window);
    // The user selected the only row and widened a column.
    grid.setCurrentIndex(grid.model()->index(0, 2));
    grid.horizontalHeader()->resizeSection(3, 222);

    // CallLogChanged refreshes the grid after the table has changed; changing a cell alone is
    // enough for it to show.
    window.Table().SetCell(CALL_LOG_CALL, 1, "IN");
    window.CallLogChanged();
    EXPECT_EQ(Shown(window, 0, 2), "IN");
    // Two rows are inserted above the first one, each at table row 1, so the original call ends up
    // third.
    window.Table().InsertCallRow();
    window.Table().SetCell(CALL_LOG_CALL, 1, "OUT");
    window.Table().InsertCallRow();
    window.Table().SetCell(CALL_LOG_NUMBER, 1, "999");
    window.CallLogChanged();

    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(Shown(window, 0, 3), "999");
    EXPECT_EQ(Shown(window, 1, 2), "OUT");
    EXPECT_EQ(Shown(window, 2, 2), "IN");
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 2));  // still on the "IN" call
    EXPECT_TRUE(grid.selectionModel()->isSelected(grid.model()->index(2, 2)));
    // A width the user set survives the refresh, and column 0 keeps its designed 98.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(3), 222);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 98);
}

TEST_F(CallLogWindowTest, TheFilterShowsTheCallsFoundAsTheUserTypesAndNeverChangesTheFile) {
    const std::string file = folder.Write("calls.log", kFourCalls);
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char* country;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"", "acme", "01632 960333,(01632) 960-333"},
        {"", "bob", "+44 1632 960999"},
        {"", "960-3", "(01632) 960-333"},
        {"", "01632960", ""},
        {"", "nobody", ""},
        {"GB", "01632960", "01632 960333,+44 1632 960999,(01632) 960-333"},
        {"GB", "+44 1632 960333", "01632 960333,(01632) 960-333"},
        {"GB", "01632 960999", "+44 1632 960999"},
    };
    for (const auto& c : cases) {
        // The settings change first, then the box is cleared so every call shows before the typing
        // starts.
        window.SetNumberSettings({.country = c.country});
        Filter(window).clear();
        EXPECT_EQ(ShownNumbers(window), "01632 960333,+44 1632 960999,(01632) 960-333,P");
        QTest::keyClicks(&Filter(window), QString::fromLatin1(c.typed));
        EXPECT_EQ(ShownNumbers(window), c.shown) << c.country << " / " << c.typed;
    }
    // Enter in the box is no export; clearing the box shows every call
    // again; the file and the table stay.
    QTest::keyClick(&Filter(window), Qt::Key_Return);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    Filter(window).clear();
    EXPECT_EQ(ShownNumbers(window), "01632 960333,+44 1632 960999,(01632) 960-333,P");
    // Five rows are the titles and the four calls: filtering hides rows from the view and never
    // removes them from the table.
    EXPECT_EQ(window.Table().RowCount(), 5u);
    EXPECT_EQ(ReadFile(file), kFourCalls);
}

TEST_F(CallLogWindowTest, CallsComingInWhileFilteredAreShownWhenFoundAndTheSelectionStays) {
    folder.Write("calls.log", kFourCalls);
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    window.show();
    QTableView& grid = Grid(window);
    QTest::keyClicks(&Filter(window), QStringLiteral("acme"));
    grid.setCurrentIndex(grid.model()->index(1, 3));  // the (01632) 960-333 call

    // As the call handlers do it: the row goes in, then its cells are written.
    for (const char* company : {"Other", "ACME Lighting"}) {
        window.Table().InsertCallRow();
        window.Table().SetCell(CALL_LOG_NUMBER, 1, "0123");
        window.Table().SetCell(CALL_LOG_COMPANY, 1, company);
        window.CallLogChanged();
    }
    EXPECT_EQ(ShownNumbers(window), "0123,01632 960333,(01632) 960-333");
    // The selected call moved from view row 1 to view row 2 because one found row was added above
    // it.
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 3));
    EXPECT_TRUE(grid.selectionModel()->isSelected(grid.model()->index(2, 3)));
    Filter(window).clear();
    EXPECT_EQ(ShownNumbers(window), "0123,0123,01632 960333,+44 1632 960999,(01632) 960-333,P");
    // After the box is cleared, the current row is still the bracketed call, now at its place in
    // the full list.
    EXPECT_EQ(Shown(window, grid.currentIndex().row(), 3), "(01632) 960-333");
}

TEST_F(CallLogWindowTest, CallsWithThisNumberFiltersToTheNumberOfTheCurrentRow) {
    folder.Write("calls.log", kFourCalls);
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    window.SetNumberSettings({.country = "GB"});
    window.show();
    QTableView& grid = Grid(window);
    auto* action = grid.findChild<QAction*>(QStringLiteral("CallsWithNumberAction"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("CallsWithNumberButton"));
    ASSERT_NE(action, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(grid.actions().contains(action));
    // The action is disabled until a row is current and is attached to the grid, so it appears in
    // the grid's context actions.
    EXPECT_FALSE(action->isEnabled());  // no row yet

    grid.setCurrentIndex(grid.model()->index(2, 0));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    // The box takes the row's number as written, and under GB the other form of the same number is
    // found too.
    EXPECT_EQ(Filter(window).text(), "(01632) 960-333");
    EXPECT_EQ(ShownNumbers(window), "01632 960333,(01632) 960-333");

    Filter(window).clear();
    grid.setCurrentIndex(grid.model()->index(1, 0));
    button->click();
    // The button does the same for the current row, and the +44 number matches only itself.
    EXPECT_EQ(ShownNumbers(window), "+44 1632 960999");

    // From elsewhere in the program, such as the phone book.
    window.ShowCallsWithNumber("01632960333");
    // ShowCallsWithNumber puts the number in the box unchanged. Under GB the digits without spaces
    // still find both forms of 01632 960333.
    EXPECT_EQ(Filter(window).text(), "01632960333");
    EXPECT_EQ(ShownNumbers(window), "01632 960333,(01632) 960-333");
}

}  // namespace
