#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Columns of the live call grid.
enum LiveColumn : std::size_t {
    LIVE_DATE = 0,
    LIVE_TIME = 1,
    LIVE_CALL = 2,
    LIVE_NUMBER = 3,
    LIVE_NAME = 4,
    LIVE_COMPANY = 5,
    LIVE_DURATION = 6,
};

inline constexpr std::size_t kLiveColumns = 7;

// Told of every change of a LiveCallGrid, so that a view model can pass it
// on: a row insert before and after it happens, a cell after it was written.
class LiveCallGridObserver {
public:
    virtual ~LiveCallGridObserver() = default;
    // A new empty row is about to go in at `row` (always 1).
    virtual void RowAboutToBeInserted(std::size_t /*row*/) {}
    // The row went in; the rows from there on moved down by one.
    virtual void RowInserted(std::size_t row) = 0;
    virtual void CellChanged(std::size_t column, std::size_t row) = 0;
};

// The main window's live call grid as data: seven text columns (Date, Time,
// Call, Number, Name, Company, Duration); row 0 holds the headers, row 1 is
// always the newest call. It starts with the header row and one empty row.
// Sorting is left to the view: the rows here never change places, so every
// handler writes to the call it belongs to.
class LiveCallGrid {
public:
    LiveCallGrid();

    std::size_t RowCount() const { return rows_.size(); }  // the header row included
    const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

    // Cell access by column and row; a cell never written reads empty.
    // Throws std::out_of_range outside the grid.
    const std::string& Cell(std::size_t column, std::size_t row) const;
    void SetCell(std::size_t column, std::size_t row, std::string text);

    // Inserts an empty row at row 1; the data rows move down by one.
    void InsertRowAt1();

    // Writes "Date", "Time", "Call", "Number", "Name", "Company", "Duration"
    // into row 0.
    void SetHeaders();

    // At most one observer; nullptr removes it. It must outlive the grid or
    // be removed first.
    void SetObserver(LiveCallGridObserver* observer) { observer_ = observer; }

private:
    std::vector<std::vector<std::string>> rows_;
    LiveCallGridObserver* observer_ = nullptr;
};
