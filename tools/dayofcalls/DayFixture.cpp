/*
 * Builds the folder a day starts from as data. The phone book and yesterday's rows live in
 * function-local statics built on first use. The settings and calls.log texts are put together
 * from them with CR LF line ends, so the file text and the rows the checker compares against come
 * from one source.
 */
#include "tools/dayofcalls/DayFixture.h"

namespace dayofcalls {

const std::vector<BookEntry>& DayPhoneBook() {
    static const std::vector<BookEntry> entries = {
        {"Nora Quill", "01632960111", "Quill & Daughters"},
        {"Tobias Fenwick", "01632960333", "Fenwick <Builders>"},
        {"Anna Field", "01632-960-444", "Field \"Farm\" Shop"},
        {"Surgery", "0117 496 0555", "Health Centre"},
        {"Mum", "07700900222", ""},
        {"Garage", "01632960666", "Pit Stop Ltd"},
        {"Pizza", "0161 496 0777", "Luigi's"},
        {"Bank Helpline", "0800 160 888", "Brisa Bank"},
        {"Star Service", "*100#", "Network"},
        {"Local Taxi", "496 0999", "Cabs"},
    };
    return entries;
}

std::string DaySettingsFile() {
    return "[Comport]\r\nPort=1\r\n"
           "[HTTP]\r\nEnabled=1\r\n"
           "[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
           "[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=1\r\n"
           "PrefixNumber=" + std::string(kDayPrefix) + "\r\nPrefixBracket=1\r\nMuteSound=0\r\n";
}

const std::vector<std::vector<std::string>>& YesterdaysRows() {
    static const std::vector<std::vector<std::string>> rows = {
        {"14 Dec 2026", "18:40:02", "OUT", "01632960111", "Nora Quill", "Quill & Daughters", "", "00:03:10", ""},
        {"14 Dec 2026", "09:12:45", "IN", "Number Withheld", "Unknown Caller", "Unknown Company", "", "", ""},
    };
    return rows;
}

std::string CallsLogTitleLine() {
    return "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t";
}

std::string DayCallsFile() {
    std::string file = CallsLogTitleLine() + "\r\n";
    for (const auto& row : YesterdaysRows()) {
        // Every cell, the last one too, is followed by a TAB, as in the title line, so nine cells
        // give nine TABs before the CR LF.
        for (const std::string& cell : row) file += cell + "\t";
        file += "\r\n";
    }
    return file;
}

}  // namespace dayofcalls
