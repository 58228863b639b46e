#pragma once
#include <string>
#include <vector>

// Where a call's record goes besides the tables: calls.log on disk and the
// call-list page. The program's data keeps both, whatever the windows are
// doing; tests record the calls.
class CallRecordKeeping {
public:
    virtual ~CallRecordKeeping() = default;

    // Rebuilds the page from the live grid. Throws UserError when the page
    // server cannot be started again; the handler reports the failure.
    virtual void RebuildPage() = 0;
    // Saves the call log to calls.log in the program folder; a notice the
    // save returns (an unreadable old file moved aside) goes into `notices`,
    // which the handler shows once the call is recorded. Throws UserError
    // when the file cannot be written.
    virtual void SaveCallLog(std::vector<std::string>& notices) = 0;
};
