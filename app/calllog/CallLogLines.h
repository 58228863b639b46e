#pragma once
// calls.log's lines: how one row is written, and the lines of the rows below
// row 1 kept ready between saves.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "app/files/FileIo.h"

using CallLogRow = std::vector<std::string>;

// The bytes of a row's line: each cell followed by a TAB, then CR LF. A TAB,
// CR, LF or NUL inside a cell is written as a space, so that it cannot split
// the row when read back.
std::size_t CallLogLineSize(const CallLogRow& row);
char* CopyCallLogLine(char* out, const CallLogRow& row);

// The lines of every row from row 2 down, as the last save wrote them. Rows
// are only ever inserted at row 1, so between two saves usually one row
// moves into this part: a save then turns one or two rows into text instead
// of the whole table, which would grow with every call of the log's life.
class CallLogTail {
public:
    bool Valid() const { return valid_; }
    // Something below row 1 changed: the next save writes the lines anew.
    void Invalidate();
    // The lines of rows[2] to the last row.
    void Rebuild(const std::vector<CallLogRow>& rows);
    // Row 1 has just become row 2.
    void TakeRow(const CallLogRow& row);
    // Hands the lines over in order, a piece of up to about 1 MiB at a time.
    void WriteTo(const ByteWriter& write) const;

private:
    std::deque<std::string> pieces_;  // in file order
    bool valid_ = false;
};
