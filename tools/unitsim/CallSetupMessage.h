#pragma once
// The caller-ID call set-up message (type 0x80) that the unit forwards for a
// ringing call and keeps for a missed one: 0x80, M, then parameters, each a
// type byte, a length byte and that many value bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/unitsim/UnitFrames.h"

namespace unitsim {

inline constexpr std::uint8_t CALL_SETUP = 0x80;
inline constexpr std::uint8_t PARAM_DATE_TIME = 0x01;
inline constexpr std::uint8_t PARAM_NUMBER = 0x02;
inline constexpr std::uint8_t PARAM_NUMBER_ABSENT = 0x04;
inline constexpr std::uint8_t PARAM_NAME = 0x07;
inline constexpr std::uint8_t REASON_UNAVAILABLE = 0x4F;  // 'O'
inline constexpr std::uint8_t REASON_WITHHELD = 0x50;     // 'P'

// Local date and time as the message carries it (month 1-12, day 1-31,
// hour 0-23, minute 0-59).
struct LocalDateTime {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

enum class CallerKind { Number, Withheld, Unavailable };

struct Caller {
    CallerKind kind = CallerKind::Number;
    std::string number;  // used when kind is Number
    std::string name;    // the name parameter is sent only when not empty
};

struct CallSetupMessage {
    Bytes bytes;
    // The number or the name had to be cut: the parameters of one message
    // hold at most 255 bytes, so texts are cut to what is left.
    bool cut = false;
};

// "MMDDHHMM".
std::string DateTimeText(const LocalDateTime& when);

// Parameters in order: date and time, then the number (or the reason it is
// absent), then the name when there is one.
CallSetupMessage BuildCallSetupMessage(const Caller& caller, const LocalDateTime& when);

// A message without parameters: what the unit hands out when it has no
// stored call left.
Bytes EmptyCallSetupMessage();

// A short description for the frame log, e.g. `0123 "ANNA SMITH"`.
std::string DescribeCaller(const Caller& caller);

}  // namespace unitsim
