// Picking a row of the live grid for the phone book, and the grid itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

// The journal entry expected whenever no incoming call is selected: no selection, the header, the
// outgoing row, the empty row or a row past the end.
const char* const kChoose = "message Please choose an incoming number to add";

// Only rows 1 and 3, the two incoming calls, lead to an add entry; every other selection, and none
// at all, gives the same prompt.
TEST(AddSelectedNumber, OffersOnlyAnIncomingRow) {
    const struct {
        std::optional<std::size_t> selected;
        std::string shown;
    } cases[] = {
        {std::nullopt, kChoose},  // nothing selected yet
        {1, "add entry 666"},
        {2, kChoose},             // an outgoing call
        {3, "add entry 555"},
        {4, kChoose},             // the empty row of the start
        {0, kChoose},             // the header row
        {99, kChoose},            // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        CallFixture g;
        g.handler.IncomingNumber("555");  // row 3 at the end
        g.handler.DialledCharacter("7");            // row 2, "OUT"
        g.handler.IncomingNumber("666");  // row 1; row 4 is the empty row of the start
        // The selection is made after all three calls, so the row numbers in the cases are those
        // of the finished grid.
        if (c.selected) g.handler.RowSelected(*c.selected);
        // Cleared so that only what AddSelectedNumber records is compared, not the entries from
        // the calls and the selection.
        g.journal.clear();
        g.handler.AddSelectedNumber();
        EXPECT_EQ(g.journal, Journal{c.shown});
    }
}

TEST(AddSelectedNumber, SelectingEnablesTheItemAndShowsTheRow) {
    CallFixture f;
    f.handler.RowSelected(1);
    // Selecting records two entries in this order: the add item is enabled, then the label shows
    // the selected row.
    EXPECT_EQ(f.journal, (Journal{"enable add", "label 1"}));
}

// The selection moves down one row for each call added above it. Two later calls take it from row
// 1 to row 3, the label is shown again with 3, and the add still picks 555.
TEST(AddSelectedNumber, TheSelectionFollowsItsCallWhenNewCallsGoInAbove) {
    CallFixture f;
    f.handler.IncomingNumber("555");
    f.handler.RowSelected(1);
    f.journal.clear();
    f.handler.IncomingNumber("666");
    f.handler.DialledCharacter("7");
    EXPECT_EQ(f.handler.SelectedRow(), 3u);
    EXPECT_NE(std::find(f.journal.begin(), f.journal.end(), "label 3"), f.journal.end());
    f.journal.clear();
    f.handler.AddSelectedNumber();
    EXPECT_EQ(f.journal, Journal{"add entry 555"});
}

TEST(AddSelectedNumber, AFirstCallFillingTheSelectedEmptyRowMovesNothing) {
    CallFixture f;
    f.handler.RowSelected(1);
    f.handler.IncomingNumber("555");
    f.journal.clear();
    f.handler.AddSelectedNumber();
    EXPECT_EQ(f.journal, Journal{"add entry 555"});
}

// Records each notification as text, so the order of inserts and cell changes can be compared as
// one list.
class RecordingObserver final : public LiveCallGridObserver {
public:
    void RowInserted(std::size_t row) override { events.push_back("insert " + std::to_string(row)); }
    void CellChanged(std::size_t column, std::size_t row) override {
        events.push_back("cell " + std::to_string(column) + "," + std::to_string(row));
    }
    std::vector<std::string> events;
};

// A new grid already has row 0 for the headers and one empty row 1. Access outside the columns or
// rows throws out_of_range instead of growing the grid.
TEST(LiveCallGrid, StartsWithHeadersAndOneEmptyRowAndTellsItsObserver) {
    LiveCallGrid grid;
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_EQ(grid.Cell(LIVE_DURATION, 1), "");
    EXPECT_THROW(static_cast<void>(grid.Cell(kLiveColumns, 1)), std::out_of_range);
    EXPECT_THROW(grid.SetCell(0, 2, "x"), std::out_of_range);

    RecordingObserver observer;
    grid.SetObserver(&observer);
    grid.SetHeaders();
    EXPECT_EQ(grid.Rows()[0], (std::vector<std::string>{"Date", "Time", "Call", "Number", "Name", "Company", "Duration"}));
    // The header notifications are dropped, so only the next two steps are compared.
    observer.events.clear();

    grid.SetCell(LIVE_NUMBER, 1, "555");
    grid.InsertRowAt1();
    // The cell change is reported column first; LIVE_NUMBER is column 3 here. After InsertRowAt1
    // the filled row moves to row 2, and row 1 is empty again.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"cell 3,1", "insert 1"}));
    EXPECT_EQ(grid.Cell(LIVE_NUMBER, 2), "555");
    EXPECT_EQ(grid.Cell(LIVE_NUMBER, 1), "");
}

}  // namespace
}  // namespace calltest
