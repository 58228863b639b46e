#pragma once
// The calls a line-server client is sent when it connects, read from the
// call log's rows.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/lineserver/LineProtocol.h"

// What calls.log held: whether there was one, and its calls, oldest first.
struct LineHistory {
    bool logFound = false;
    std::vector<LineCall> calls;
};

// Reads a row's date and time cells back into a minute; nothing when either
// cannot be read.
using CallTimeReader = std::function<std::optional<LineCallTime>(std::string_view date, std::string_view time)>;

// A call from the first cells of a row (DATE, TIME, CALL, NUMBER, NAME: the
// live grid and calls.log share this order); nothing when the CALL cell is
// not IN, OUT or BLK or the date or time cannot be read.
std::optional<LineCall> LineCallFromCells(std::string_view date, std::string_view time, std::string_view call,
                                          std::string_view number, std::string_view name,
                                          const CallTimeReader& readTime);

// The newest `limit` calls of a call log (row 1 is the newest; blank rows
// and rows that are not a readable call are skipped), oldest first.
LineHistory HistoryOfCallLog(const CallLogTable& log, std::size_t limit, const CallTimeReader& readTime);

// The same from a calls.log file; logFound is false when there is no file or
// it cannot be read.
LineHistory ReadCallLogHistory(const std::string& path, std::size_t limit, const CallTimeReader& readTime);
