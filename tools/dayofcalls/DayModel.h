#pragma once
// What a day of calls must leave behind, worked out from the emulator's
// script alone: which rows calls.log gains, with their texts and how long
// each answered call lasted. It follows the rules a user sees (numbers named
// from the phone book, dialled digits as stored, the dialling prefix), not
// the program's code.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dayofcalls/DayFixture.h"

namespace dayofcalls {

struct ExpectedCall {
    std::int64_t atMs = 0;  // script time of the event that made the row
    std::string call;       // "IN" or "OUT"
    std::string number;
    std::string name;
    std::string company;
    std::optional<std::int64_t> durationMs;  // set when a hang-up timed the row
};

struct ExpectedDay {
    std::vector<ExpectedCall> calls;  // newest first, as calls.log lists them
    bool firstCallOutgoing = false;   // an outgoing first call leaves the start row empty below it
    std::size_t storedCalls = 0;      // missed calls the unit keeps; they make no row
    std::int64_t lengthMs = 0;        // the script's time at its end
};

struct DialPrefix {
    std::string number;  // empty: no prefix is set
    bool bracket = false;
};

// A script line the model does not know.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ExpectedDay ExpectDay(std::string_view script, const std::vector<BookEntry>& book, const DialPrefix& prefix);

// The number text a caller-ID message carries for `number`, as the program
// receives it: bytes other than digits, '-', ' ', '(' and ')' become spaces,
// at most 30 are kept, and a number of more than six digits starting with 0
// gets a 9 in front.
std::string ReceivedNumber(std::string_view number);

// The unit's status frame that reports `code` as the dialled digit, as the
// bytes of an emulator "raw" line ("05 06 c0 00 00 00 00 10 25").
std::string DigitFrameHex(std::uint8_t code);

}  // namespace dayofcalls
