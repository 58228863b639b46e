#pragma once
// Turns one caller-ID call set-up message into the texts of a CallRecord.
//
// The message is: byte 0 message type (only 0x80, call set-up, is decoded),
// byte 1 the length M of the parameters that follow, then parameters of the
// form type, length, value. Nothing is read beyond `available` bytes, however
// long the message or a parameter claims to be. The decoder keeps no state,
// never prints and never fails as a whole: a message that stops early still
// leaves the texts filled so far.

#include <cstddef>
#include <cstdint>

#include "control/callerid/CallRecord.h"

inline constexpr std::uint8_t CID_MSG_CALL_SETUP = 0x80;

// Parameter types of the call set-up message.
inline constexpr std::uint8_t CID_PARAM_DATE_TIME = 0x01;
inline constexpr std::uint8_t CID_PARAM_CALLING_LINE_ID = 0x02;
inline constexpr std::uint8_t CID_PARAM_NUMBER_ABSENCE = 0x04;
inline constexpr std::uint8_t CID_PARAM_CALLING_NAME = 0x07;
inline constexpr std::uint8_t CID_PARAM_NAME_ABSENCE = 0x08;
inline constexpr std::uint8_t CID_PARAM_CALL_TYPE = 0x11;
inline constexpr std::uint8_t CID_PARAM_MESSAGE_STATUS = 0x13;

// Zero-fills the whole record (texts empty, kind 0) and decodes the message
// into it. `message` may be null when `available` is 0.
void DecodeCallerId(const std::uint8_t* message, std::size_t available, CallRecord& record);
