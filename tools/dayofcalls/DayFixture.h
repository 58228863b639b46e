#pragma once
// The program folder a day of calls starts from: a phone book of regular
// callers, settings with the page server and the dialling prefix on, and a
// calls.log that already holds yesterday's calls.
#include <string>
#include <vector>

namespace dayofcalls {

struct BookEntry {
    std::string name;
    std::string number;  // as the phone book holds it, spaces and dashes included
    std::string company;
};

// Every entry of the prepared phone book. No entry's number (without spaces
// and dashes) starts another's, so at most one entry names a dialled number.
const std::vector<BookEntry>& DayPhoneBook();

inline constexpr const char* kDayPrefix = "18866";

// callerid.ini: port 1, page server on, popup off, prefix on and shown in
// brackets.
std::string DaySettingsFile();

// The rows calls.log holds before the day, newest first, nine cells each.
const std::vector<std::vector<std::string>>& YesterdaysRows();

// calls.log with the title line and YesterdaysRows().
std::string DayCallsFile();

// The title line the program writes, without its CR LF.
std::string CallsLogTitleLine();

}  // namespace dayofcalls
