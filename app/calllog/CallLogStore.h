#pragma once
// calls.log in the program folder and the table it is read into, for the
// whole run. It is loaded when the program starts, before any window exists,
// so the call handlers can record a call whatever the windows are doing; the
// call-log window is a view over it.
#include <optional>
#include <string>

#include "app/calllog/CallLogTable.h"

class CallLogStore {
public:
    // Removes what a killed save left, loads `programFolder`calls.log when
    // it exists and sets the titles.
    explicit CallLogStore(std::string programFolder);

    CallLogTable& Table() { return table_; }
    const CallLogTable& Table() const { return table_; }
    const std::string& Path() const { return path_; }

    // "Cannot open file ..." when calls.log could not be read at start-up.
    const std::optional<std::string>& StartupMessage() const { return startupMessage_; }

    // Saves calls.log. Throws UserError "Cannot create file ..." on failure;
    // returns a notice for the user when an unreadable old calls.log was
    // moved aside.
    [[nodiscard]] std::optional<std::string> Save() { return table_.SaveCallLog(path_); }

private:
    std::string path_;
    CallLogTable table_;
    std::optional<std::string> startupMessage_;
};
