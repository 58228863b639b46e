/*
 * Turns the rows of a call log into the calls a client is sent at connect. ReadCallLogHistory
 * loads the file into a CallLogTable, HistoryOfCallLog walks its rows newest first, and
 * LineCallFromCells turns each row's cells into a call through the supplied time reader.
 */
#include "app/lineserver/CallLogHistory.h"

#include <algorithm>
#include <system_error>

#include "app/files/FileIo.h"

std::optional<LineCall> LineCallFromCells(std::string_view date, std::string_view time, std::string_view call,
                                          std::string_view number, std::string_view name,
                                          const CallTimeReader& readTime) {
    const auto kind = KindOfCallCell(call);
    if (!kind) return std::nullopt;
    const auto minute = readTime(date, time);
    if (!minute) return std::nullopt;
    return LineCall{*kind, *minute, std::string(number), std::string(name)};
}

LineHistory HistoryOfCallLog(const CallLogTable& log, std::size_t limit, const CallTimeReader& readTime) {
    LineHistory history;
    history.logFound = true;
    // A table without a NAME column cannot fill every cell a row needs, so the history stays empty
    // but logFound stays true.
    if (log.ColumnCount() <= CALL_LOG_NAME) return history;
    // Row 0 is never read. The limit counts only rows that became calls: with limit 2 and rows 1
    // to 3 where row 2 is blank, rows 1 and 3 are taken.
    for (std::size_t row = 1; row < log.RowCount() && history.calls.size() < limit; ++row) {
        const std::vector<std::string_view> cells = log.RowCells(row);
        auto call = LineCallFromCells(cells[CALL_LOG_DATE], cells[CALL_LOG_TIME], cells[CALL_LOG_CALL],
                                      cells[CALL_LOG_NUMBER], cells[CALL_LOG_NAME], readTime);
        if (call) history.calls.push_back(std::move(*call));
    }
    // Rows were taken newest first, so reversing gives oldest first.
    std::reverse(history.calls.begin(), history.calls.end());
    return history;
}

LineHistory ReadCallLogHistory(const std::string& path, std::size_t limit, const CallTimeReader& readTime) {
    // A missing or unreadable file gives a default LineHistory, whose logFound is false.
    if (!PathExists(path)) return {};
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::system_error&) {
        return {};
    }
    CallLogTable log;
    if (!log.LoadFromText(bytes)) return {};
    return HistoryOfCallLog(log, limit, readTime);
}
