/*
 * Loads, saves and edits the call-log table over a TextTable, and turns file failures into
 * UserError messages. A failed load records the path with the unreadable-file guard. On the next
 * save, the guard's BeforeSave may return a notice. That notice waits in pendingNotice_ until a
 * save succeeds and is then returned once.
 */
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

}  // namespace

CallLogTable::CallLogTable() = default;

std::vector<CallLogRow> CallLogTable::CopyRows() const {
    std::vector<CallLogRow> rows;
    rows.reserve(RowCount());
    for (std::size_t r = 0; r < RowCount(); ++r) {
        const std::vector<std::string_view> cells = text_.RowCells(r);
        rows.emplace_back(cells.begin(), cells.end());
    }
    return rows;
}

void CallLogTable::InsertCallRow() {
    if (beforeInsert_) beforeInsert_(1);
    text_.InsertRowAtOne();
    if (afterInsert_) afterInsert_();
}

void CallLogTable::ApplyTitles() {
    for (std::size_t c = 0; c < std::size(kTitles); ++c) text_.SetCell(c, 0, kTitles[c]);
}

// Copies the text, as Load takes a string of its own.
bool CallLogTable::LoadFromText(std::string_view text) { return text_.Load(std::string(text)); }

void CallLogTable::LoadCallLog(const std::string& path) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::system_error& e) {
        // Recording the path before throwing lets the next save move the unreadable file aside
        // before writing.
        unreadable_.NoteUnreadable(path);
        throw UserError(FileMessage("Cannot open file", path, e));
    }
    if (!text_.Load(std::move(bytes))) {
        unreadable_.NoteUnreadable(path);
        throw UserError("Cannot open file \"" + path + "\". " + kTooLargeReason);
    }
    // A good load clears any earlier record of an unreadable file.
    unreadable_.Clear();
}

std::string CallLogTable::Serialise() const { return text_.Text(); }

std::optional<std::string> CallLogTable::SaveCallLog(const std::string& path) {
    try {
        const std::string notice = unreadable_.BeforeSave(path);
        // Kept in a member so that a failed write does not lose the notice: the next save that
        // succeeds returns it.
        if (!notice.empty()) pendingNotice_ = notice;
        WriteFileAtomically(path, [this](const ByteWriter& write) { text_.Write(write); });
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
    // Titles go in after the load, so they replace whatever row 0 the file held.
    table.ApplyTitles();
    return message;
}
