#pragma once
// Bytes, codes and sizes of the framed protocol spoken with the caller-ID
// unit, shared by the receive state machine, the frame builder and the link.

#include <cstddef>
#include <cstdint>

// Receive states of the link.
enum class LinkState : std::uint8_t {
    Idle,
    AwaitReply,
    Length,
    Data,
    Checksum,
    Code,
    AwaitData,
    DecodePending,
};

// Lead and reply bytes.
inline constexpr std::uint8_t LINK_ENQ = 0x05;  // message frame from the unit
inline constexpr std::uint8_t LINK_ACK = 0x06;
inline constexpr std::uint8_t LINK_DC2 = 0x12;  // long command / message frame
inline constexpr std::uint8_t LINK_DC4 = 0x14;  // reply to a long command
inline constexpr std::uint8_t LINK_NAK = 0x15;
inline constexpr std::uint8_t LINK_ESC = 0x1B;  // short command / notice

// Commands to the unit and unit message codes.
inline constexpr std::uint8_t CMD_DIAL = 0x90;
inline constexpr std::uint8_t CMD_HANGUP = 0x91;
inline constexpr std::uint8_t CMD_CLOCK = 0xA1;
inline constexpr std::uint8_t CMD_NEXT_CALL = 0xA6;
inline constexpr std::uint8_t MSG_STATUS = 0xC0;
inline constexpr std::uint8_t MSG_CALLER_ID = 0xD1;

// Result codes of the link (0 is success).
inline constexpr int LINK_OK = 0;
inline constexpr int LINK_NOT_CONNECTED = 1;
inline constexpr int LINK_OPEN_FAILED = 2;
inline constexpr int LINK_TOO_LONG = 3;  // port name over 20 characters, dial number over 49
inline constexpr int LINK_ALREADY_CONNECTED = 4;
inline constexpr int LINK_NO_PORT = 5;
inline constexpr int LINK_BAD_MESSAGE = 5;  // unit message code not known, or a reply too short to use
inline constexpr int LINK_BUSY = 6;
inline constexpr int LINK_OUT_OF_MEMORY = 7;

inline constexpr std::size_t LINK_RECEIVE_BUFFER_SIZE = 1024;
inline constexpr std::size_t LINK_TRANSMIT_BUFFER_SIZE = 260;
inline constexpr std::size_t LINK_MAX_COMMAND_DATA = 254;  // data bytes of one long command
inline constexpr std::size_t LINK_STATUS_AREA = 8;          // status payload bytes looked at
inline constexpr std::size_t LINK_CLOCK_DATA = 12;
inline constexpr std::size_t LINK_MAX_DIAL_DIGITS = 49;
inline constexpr std::size_t LINK_MAX_PORT_NAME = 20;
