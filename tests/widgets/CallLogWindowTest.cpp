#include "app/calllog/CallLogWindow.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QAbstractItemModelTester>
#include <QTableView>
#include <filesystem>

#include "app/windows/TextTableModel.h"
#include "tests/support/Files.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

constexpr const char* kTitleLine = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";

struct CallLogWindowTest : ::testing::Test {
    TempFolder folder;
    RecordingDialogs dialogs;

    static QTableView& Grid(TForm4& window) {
        return *window.findChild<QTableView*>(QStringLiteral("StringAlignGrid1"));
    }
    static QString Shown(TForm4& window, int row, int column) {
        QAbstractItemModel& model = *Grid(window).model();
        return model.data(model.index(row, column)).toString();
    }
    // Every change the grid's model reports must keep Qt's model contract.
    static void Check(TForm4& window) {
        new QAbstractItemModelTester(Grid(window).model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     &window);
    }
    static void Export(TForm4& window) {
        window.findChild<QPushButton*>(QStringLiteral("ExportButton"))->click();
    }
};

TEST_F(CallLogWindowTest, LoadsCallsLogAndShowsItUnderTheProgramsTitles) {
    folder.Write("calls.log", "old titles\r\n01/02/2024\t10:00:00\tIN\t0123\tAnn\tAcme\t\t00:01:00\t\t\r\n");
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);

    EXPECT_EQ(store.StartupMessage(), std::nullopt);
    EXPECT_EQ(window.windowTitle(), "Ringlore Call Log");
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
    window.Table().InsertCallRow();
    window.Table().SetCell(CALL_LOG_NUMBER, 1, "0161 496");
    ASSERT_EQ(window.SaveCallLog(), std::nullopt);

    dialogs.fileNames.push_back(QString::fromStdString(folder.File("export.csv")));
    Export(window);

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "*.csv");
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "csv");
    EXPECT_TRUE(dialogs.messages.empty());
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
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(ReadFile(target), window.Table().Serialise());
}

TEST_F(CallLogWindowTest, ExportCancelledWritesNothing) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
    Export(window);  // no file name queued: the dialog is cancelled
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

TEST_F(CallLogWindowTest, ExportFailureIsReportedWithTheFileAndTheReason) {
    CallLogStore store(folder.Path());
    TForm4 window(store);
    Check(window);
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

    window.Table().SetCell(CALL_LOG_CALL, 1, "IN");
    window.CallLogChanged();
    EXPECT_EQ(Shown(window, 0, 2), "IN");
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
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(3), 222);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 98);
}

}  // namespace
