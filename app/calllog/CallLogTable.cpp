#include "app/calllog/CallLogTable.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/files/TableLimit.h"
#include "app/files/TextLines.h"
#include "app/files/UserError.h"

namespace {

constexpr const char* kTitles[] = {"DATE", "TIME", "CALL", "NUMBER", "NAME",
                                   "COMPANY", "DIRECTORY NAME", "CALL DURATION"};

constexpr const char* kTooLargeReason = "Its lines and columns would make a table too large to load.";

std::string FileMessage(const char* what, const std::string& path, const std::system_error& e) {
    return std::string(what) + " \"" + path + "\". " + e.code().message();
}

// Hands the file's bytes to `write` in pieces of about 64 KiB, built in one
// reused buffer: the whole log is rewritten at every call event, so this runs
// often on large tables.
void WriteLines(const std::vector<CallLogRow>& rows, const ByteWriter& write) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string buffer(kPiece, '\0');
    std::size_t used = 0;
    for (const CallLogRow& row : rows) {
        const std::size_t size = CallLogLineSize(row);
        if (used + size > buffer.size()) {
            write(std::string_view(buffer.data(), used));
            used = 0;
            if (size > buffer.size()) buffer.resize(size);
        }
        used = static_cast<std::size_t>(CopyCallLogLine(buffer.data() + used, row) - buffer.data());
    }
    if (used > 0) write(std::string_view(buffer.data(), used));
}

// The cells a line fills: each ends at a TAB; a last cell without its TAB
// counts too.
std::size_t CellsIn(std::string_view line) {
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    return tabs + (!line.empty() && line.back() != '\t' ? 1 : 0);
}

}  // namespace

CallLogTable::CallLogTable() : rows_(2, CallLogRow(kCallLogColumns)) {}

const std::string& CallLogTable::Cell(std::size_t column, std::size_t row) const {
    return rows_.at(row).at(column);
}

void CallLogTable::SetCell(std::size_t column, std::size_t row, std::string text) {
    rows_.at(row).at(column) = std::move(text);
    if (row >= 2) savedTail_.Invalidate();
}

void CallLogTable::InsertCallRow() {
    savedTail_.TakeRow(rows_[1]);
    if (beforeInsert_) beforeInsert_(1);
    rows_.insert(rows_.begin() + 1, CallLogRow(columns_));
    if (afterInsert_) afterInsert_();
}

void CallLogTable::ApplyTitles() {
    for (std::size_t c = 0; c < std::size(kTitles); ++c) rows_[0][c] = kTitles[c];
}

bool CallLogTable::LoadFromText(std::string_view text) {
    savedTail_.Invalidate();
    const std::vector<std::string_view> lines = SplitLines(text);
    // The table's final size is known before anything is built, so that a
    // file of odd shape is refused at the cost of reading it once and the
    // rows are widened once each.
    std::size_t columns = columns_;
    for (const std::string_view line : lines) columns = std::max(columns, CellsIn(line));
    if (!TableFitsCellLimit(std::max(rows_.size(), lines.size()), columns)) return false;
    if (columns > columns_) {
        columns_ = columns;
        for (CallLogRow& row : rows_) row.resize(columns_);
    }
    if (lines.size() > rows_.size()) rows_.resize(lines.size(), CallLogRow(columns_));

    for (std::size_t j = 0; j < lines.size(); ++j) {
        std::string_view rest = lines[j];
        for (std::size_t column = 0; !rest.empty(); ++column) {
            const std::size_t tab = rest.find('\t');
            if (tab == std::string_view::npos) {
                rows_[j][column].assign(rest);
                break;
            }
            rows_[j][column].assign(rest.substr(0, tab));
            rest.remove_prefix(tab + 1);
        }
    }
    return true;
}

void CallLogTable::LoadCallLog(const std::string& path) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::system_error& e) {
        unreadable_.NoteUnreadable(path);
        throw UserError(FileMessage("Cannot open file", path, e));
    }
    if (!LoadFromText(bytes)) {
        unreadable_.NoteUnreadable(path);
        throw UserError("Cannot open file \"" + path + "\". " + kTooLargeReason);
    }
    unreadable_.Clear();
}

std::string CallLogTable::Serialise() const {
    std::size_t size = 0;
    for (const CallLogRow& row : rows_) size += CallLogLineSize(row);
    std::string out(size, '\0');
    char* p = out.data();
    for (const CallLogRow& row : rows_) p = CopyCallLogLine(p, row);
    return out;
}

std::optional<std::string> CallLogTable::SaveCallLog(const std::string& path) {
    try {
        const std::string notice = unreadable_.BeforeSave(path);
        if (!notice.empty()) pendingNotice_ = notice;
        // The title row and row 1 are written anew each time; the rows below
        // them come from the lines kept since the last save.
        if (!savedTail_.Valid()) savedTail_.Rebuild(rows_);
        WriteFileAtomically(path, [this](const ByteWriter& write) {
            const std::vector<CallLogRow> head(rows_.begin(), rows_.begin() + std::min<std::size_t>(2, rows_.size()));
            WriteLines(head, write);
            savedTail_.WriteTo(write);
        });
    } catch (const std::system_error& e) {
        throw UserError(FileMessage("Cannot create file", path, e));
    }
    if (pendingNotice_.empty()) return std::nullopt;
    return std::exchange(pendingNotice_, std::string());
}

std::optional<std::string> OpenCallLogAtStartup(CallLogTable& table, const std::string& path) {
    std::optional<std::string> message;
    (void)RemoveStrayTemporaryFiles(path);
    if (PathExists(path)) {
        try {
            table.LoadCallLog(path);
        } catch (const UserError& e) {
            message = e.what();
        }
    }
    table.ApplyTitles();
    return message;
}
