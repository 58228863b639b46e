#pragma once
// The texts a call is shown and stored with, from what the line and the
// clock give.
#include <cstdint>
#include <string>
#include <string_view>

// Text that reaches a grid cell, the window title or the pop-up from the
// telephone line or the phone book, with every control character turned
// into a space: bytes 0x00 to 0x1F, 0x7F and the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D, which stand
// for control characters). A TAB, CR or LF could otherwise split a calls.log
// row, and the others show as nothing or as boxes.
std::string CellText(std::string_view text);

// What a dialled-character report adds to the dialled number: the unit
// reports "*" as ";" and "#" as "<", and "@" for a pause, which is dropped.
// Any other text is kept as it came.
std::string MapDialledChar(std::string_view reported);

// The length of a call as elapsed time, "hh:mm:ss": hours take two digits or
// more and go past 23 for a long call; part seconds are dropped; a negative
// length (the clock was set back) counts by its size.
std::string DurationText(std::int64_t milliseconds);
