#pragma once
// One command line of tavi-watch: a member of the control's dispatch
// interface and its argument, separated by a single space, e.g. "Dial 0123",
// "PhoneNumber 1", "IsBusy". Arguments and texts are UTF-8 on the terminal
// and Windows-1252 inside.

#include <string>
#include <vector>

namespace tavilib {
class TTavi;
}

namespace taviwatch {

struct CommandResult {
    std::string line;  // "<Member> <result>" or "error <reason>"; empty: print nothing
    bool quit = false;
};

// Runs one line against the control. `quit` asks to end; the caller
// disconnects. Never throws for a bad line or a failing call: those come
// back as an "error" line.
CommandResult RunCommand(tavilib::TTavi& tavi, const std::string& line);

// A text from the control, for the terminal.
std::string ForTerminal(const std::string& cp1252Text);

// The device errors the control has kept and not yet handed out, oldest
// first, one line each: "DeviceError <report>", where the report is the
// fixed text followed, when a system call failed, by ": <the system's
// message> (errno <n>)". A control that does not know the member gives none.
std::vector<std::string> TakeDeviceErrorLines(tavilib::TTavi& tavi);

// UTF-8 text as one line: control characters, DEL and the backslash written
// as C escapes ("\r", "\n", "\t", "\\", "\x1b"), so a report such as
// "Error closing port.\r\n" cannot break the output into lines.
std::string OneLine(const std::string& utf8Text);

}  // namespace taviwatch
