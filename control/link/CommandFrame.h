#pragma once
// Frames and command data sent from the PC to the unit.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "control/link/LinkProtocol.h"

// Builds the frame for a command into `frame` and returns its length.
// Without data (length 0): ESC, code. With data: DC2, length + 1, code, the
// data and a checksum that makes all bytes of the frame sum to 0 modulo 256.
// Returns 0 and builds nothing when length exceeds LINK_MAX_COMMAND_DATA or
// data is missing for a non-zero length.
std::size_t BuildFrame(std::uint8_t code, const std::uint8_t* data, std::size_t length,
                       std::uint8_t (&frame)[LINK_TRANSMIT_BUFFER_SIZE]);

// The 12 data bytes of the clock command for the local time `now`:
// 03 00 01 00, hour, minute, month (1-12), day, second, 00 00 00.
void BuildClockData(const std::tm& now, std::uint8_t (&data)[LINK_CLOCK_DATA]);

// The data of the dial command: the 16-bit little-endian value 3000 and the
// number's characters without a terminator. Returns the data length, or 0
// when the number is missing or longer than LINK_MAX_DIAL_DIGITS characters.
std::size_t BuildDialData(const char* number, std::uint8_t (&data)[2 + LINK_MAX_DIAL_DIGITS]);
