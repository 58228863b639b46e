#pragma once
// One command line of tavi-watch: a member of the control's dispatch
// interface and its argument, separated by a single space, e.g. "Dial 0123",
// "PhoneNumber 1", "IsBusy". Arguments and texts are UTF-8 on the terminal
// and Windows-1252 inside.

#include <string>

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

}  // namespace taviwatch
