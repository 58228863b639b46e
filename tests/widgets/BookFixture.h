#pragma once
// A program folder with a phonebook.log, the phone-book window over it and
// the helpers to drive its grid with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest/QTest>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/phonebook/PhoneBookGrid.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"
#include "tests/widgets/RecordingDialogs.h"

inline constexpr const char* kDesignedLayout = "623,375,200,200,200,200,200,200,200,200,200,200,93,122";

// The lines of a phonebook.log.
inline std::vector<std::string> FileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

struct BookFixture : ::testing::Test {
    testsupport::TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<PhoneBookStore> store;  // outlives the window
    std::unique_ptr<TForm5> window;

    // Writes phonebook.log as a hand-made book: the layout line, the titles
    // and one line per entry, no settings lines (so that a save of the
    // program, which writes them, always shows).
    void WriteBook(const std::string& layout, const std::vector<std::vector<std::string>>& entries) {
        testsupport::WritePhoneBook(folder.File("phonebook.log"),
                                    {.entries = entries,
                                     .layout = layout,
                                     .settings = testsupport::PhoneBookFile::Settings::None});
    }
    TForm5& Open() {
        window.reset();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        store = std::make_unique<PhoneBookStore>(folder.Path(), WorkArea{area.width(), area.height()});
        window = std::make_unique<TForm5>(*store);
        // Every change the grid's model reports must keep Qt's model contract.
        new QAbstractItemModelTester(Grid().model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     window.get());
        return *window;
    }
    TForm5& OpenShown() {
        Open().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    PhoneBookGrid& Grid() { return *window->findChild<PhoneBookGrid*>(QStringLiteral("SortGrid1")); }
    QPushButton& Button(const char* name) { return *window->findChild<QPushButton*>(QString::fromLatin1(name)); }

    std::string SavedFile() { return testsupport::ReadFile(folder.File("phonebook.log")); }
    std::string SavedLayout() { return FileLines(SavedFile()).at(4); }

    // The names of the entries in table order.
    std::string Names() const {
        std::string names;
        for (std::size_t row = 1; row < window->Table().RowCount(); ++row) {
            if (row > 1) names += ',';
            names += window->Table().Cell(PHONE_BOOK_NAME, row);
        }
        return names;
    }

    void ClickCell(int tableRow, int column = 0) {
        PhoneBookGrid& grid = Grid();
        const QModelIndex at = grid.model()->index(tableRow - 1, column);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(at).center());
    }
    void ClickTitle(int column, Qt::MouseButton button = Qt::LeftButton) {
        QHeaderView& header = *Grid().horizontalHeader();
        const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
        QTest::mouseClick(header.viewport(), button, {}, at);
    }
    void Type(const char* keys) { QTest::keyClicks(&Grid(), QString::fromLatin1(keys)); }
};
