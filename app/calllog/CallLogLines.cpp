/*
 * Turns call-log rows into calls.log lines and keeps the lines of rows 2 onward in pieces of about
 * 1 MiB. Rebuild writes all of them after an Invalidate. TakeRow then puts each row that moves
 * down in front, and WriteTo hands the pieces over.
 */
#include "app/calllog/CallLogLines.h"

#include <array>

namespace {

// Bytes that would split a cell or a row, or end the file's text, are
// written as spaces.
constexpr std::array<char, 256> kCellByte = [] {
    std::array<char, 256> map{};
    for (std::size_t b = 0; b < map.size(); ++b) map[b] = static_cast<char>(b);
    for (const unsigned char b : {'\t', '\r', '\n', '\0'}) map[b] = ' ';
    return map;
}();

constexpr std::size_t kPiece = 1024 * 1024;

void AppendLine(std::string& out, const CallLogRow& row) {
    const std::size_t at = out.size();
    out.resize(at + CallLogLineSize(row));
    CopyCallLogLine(out.data() + at, row);
}

}  // namespace

std::size_t CallLogLineSize(const CallLogRow& row) {
    // Two bytes for CR LF, plus each cell and its TAB: cells "a" and "bc" give 2 + 2 + 3 = 7.
    std::size_t size = 2;
    for (const std::string& cell : row) size += cell.size() + 1;
    return size;
}

char* CopyCallLogLine(char* p, const CallLogRow& row) {
    for (const std::string& cell : row) {
        for (const char c : cell) *p++ = kCellByte[static_cast<unsigned char>(c)];
        *p++ = '\t';
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

void CallLogTail::Invalidate() {
    pieces_.clear();
    valid_ = false;
}

void CallLogTail::Rebuild(const std::vector<CallLogRow>& rows) {
    pieces_.clear();
    for (std::size_t r = 2; r < rows.size(); ++r) {
        // A new piece starts only once the last one reaches kPiece, so a piece passes kPiece by
        // less than one line.
        if (pieces_.empty() || pieces_.back().size() >= kPiece) {
            pieces_.emplace_back();
            pieces_.back().reserve(kPiece + 256);
        }
        AppendLine(pieces_.back(), rows[r]);
    }
    valid_ = true;
}

void CallLogTail::TakeRow(const CallLogRow& row) {
    // An invalid tail stays empty until the next Rebuild.
    if (!valid_) return;
    std::string line;
    AppendLine(line, row);
    if (pieces_.empty() || pieces_.front().size() >= kPiece) {
        pieces_.push_front(std::move(line));
    } else {
        // Goes in at the front, since row 2's line comes first in file order.
        pieces_.front().insert(0, line);
    }
}

void CallLogTail::WriteTo(const ByteWriter& write) const {
    for (const std::string& piece : pieces_) write(piece);
}
