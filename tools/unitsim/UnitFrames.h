#pragma once
// The bytes the emulated caller-ID unit puts on the wire, and the byte values
// of the PC's side that it must recognise.
//
// Every frame the unit sends obeys one rule: all its bytes, from the lead byte
// through the checksum, add up to 0 modulo 256.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace unitsim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t ENQ = 0x05;
inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t DC2 = 0x12;
inline constexpr std::uint8_t DC4 = 0x14;
inline constexpr std::uint8_t NAK = 0x15;
inline constexpr std::uint8_t ESC = 0x1B;

// Commands from the PC.
inline constexpr std::uint8_t CMD_DIAL = 0x90;       // long form: 0xB8 0x0B, then the digits
inline constexpr std::uint8_t CMD_HANGUP = 0x91;     // short form
inline constexpr std::uint8_t CMD_CLOCK = 0xA1;      // long form, 12 data bytes
inline constexpr std::uint8_t CMD_NEXT_CALL = 0xA6;  // short form

// Unit message codes.
inline constexpr std::uint8_t MSG_STATUS = 0xC0;
inline constexpr std::uint8_t MSG_CALLER_ID = 0xD1;

// Status word bits the PC acts on, and the digit code meaning "no digit".
inline constexpr std::uint32_t STATUS_OFF_HOOK = 1u << 4;
inline constexpr std::uint32_t STATUS_ON_HOOK = 1u << 26;
// Set when the unit has taken the line itself (after a dial command).
inline constexpr std::uint32_t STATUS_LINE_HELD = 1u << 9;
inline constexpr std::uint8_t NO_DIGIT = 0xFF;

// Lead byte of a stored call frame. The PC accepts any byte but DC2 and ESC
// there; DC4 is the unit's usual lead byte for an answer to a command.
inline constexpr std::uint8_t STORED_CALL_LEAD = DC4;

// The byte sent after a live caller-ID message and its checksum. The PC
// decodes the message only when one more byte arrives; its value is unused.
inline constexpr std::uint8_t CALLER_ID_TRAILER = 0x00;

// Number of data bytes in the answer to the clock command, and the positions
// of the three counts in it.
inline constexpr std::size_t CLOCK_REPLY_LENGTH = 12;
inline constexpr std::size_t CLOCK_REPLY_INCOMING = 8;
inline constexpr std::size_t CLOCK_REPLY_OUTGOING = 9;
inline constexpr std::size_t CLOCK_REPLY_LOST = 10;

// The byte that, appended to bytes, makes the whole sum to 0 modulo 256.
std::uint8_t ChecksumFor(std::span<const std::uint8_t> bytes);
bool SumsToZero(std::span<const std::uint8_t> bytes);

// ENQ, 6, MSG_STATUS, status word (little-endian), digit code, checksum.
Bytes StatusFrame(std::uint32_t statusWord, std::uint8_t digitCode);

// DC4, 12, twelve data bytes (all 0 but the three counts), checksum.
Bytes ClockReply(std::uint8_t incoming, std::uint8_t outgoing, std::uint8_t lost);

// STORED_CALL_LEAD, L, the L bytes of a complete caller-ID message, checksum.
// The message must be at most 255 bytes long.
Bytes StoredCallFrame(std::span<const std::uint8_t> message);

// A live caller-ID message followed by its checksum (the trailer byte is sent
// on its own, after the PC has answered).
Bytes CallerIdFrame(std::span<const std::uint8_t> message);

// The unit's code for a character dialled on the handset: 1-9 for "1"-"9",
// 10 for "0", 11 for "*", 12 for "#"; nothing for any other character.
std::optional<std::uint8_t> DigitCode(char c);

// "1b 91": lowercase two-digit hexadecimal bytes separated by spaces.
std::string Hex(std::span<const std::uint8_t> bytes);

}  // namespace unitsim
