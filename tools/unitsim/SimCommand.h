#pragma once
// The emulator's command language, one command per line:
//
//   ring NUMBER [NAME]     an incoming call with number (and name)
//   withheld [NAME]        an incoming call whose number is withheld
//   unavailable [NAME]     an incoming call whose number is unavailable
//   offhook | onhook       the handset is lifted / put down
//   dial DIGITS            digits dialled on the handset (0-9, * and #)
//   counts IN OUT LOST     the counts reported in later clock replies
//   store NUMBER [NAME]    keeps a missed call for the PC to fetch
//   delay-stored MS        answers each later request for a kept call MS ms
//                          after it came (0: at once, as at start)
//   raw HEX...             sends the bytes as given (no reply is awaited)
//   sleep MS               waits before the next command
//   quit                   ends the emulator
//
// Blank lines and lines starting with # are ignored. A NAME is the rest of
// the line and may contain spaces.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tools/unitsim/CallSetupMessage.h"

namespace unitsim {

struct NoCommand {};
struct RingCommand { Caller caller; };
struct HookCommand { bool offHook = false; };
struct DialCommand { std::string digits; };
struct CountsCommand { std::uint8_t incoming = 0, outgoing = 0, lost = 0; };
struct StoreCommand { Caller caller; };
struct DelayStoredCommand { std::chrono::milliseconds delay{0}; };
struct RawCommand { Bytes bytes; };
struct SleepCommand { std::chrono::milliseconds duration{0}; };
struct QuitCommand {};

using SimCommand = std::variant<NoCommand, RingCommand, HookCommand, DialCommand, CountsCommand,
                                StoreCommand, DelayStoredCommand, RawCommand, SleepCommand, QuitCommand>;

struct ParseError {
    std::string text;  // one line, e.g. "unknown command: foo"
};

std::variant<SimCommand, ParseError> ParseCommand(std::string_view line);

// One line of usage per command, for --help.
std::string_view CommandUsage();

}  // namespace unitsim
