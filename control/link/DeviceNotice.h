#pragma once
#include <cstdint>

#include "platform/objectmodel/HookEvents.h"

// One item posted from the device link to the control's window. The link
// allocates the notice and the payload copy with the C allocator; whoever
// handles the message frees both (free(notice->data); free(notice)).
struct DeviceNotice {
    std::int32_t code;  // device event code 1..32, or 0 for a text
    void* data;         // payload copy (device event: length + 1 bytes; text: characters, no terminator)
    // With WM_DEVICE_ERROR: the errno of the system call behind the report,
    // beside its unchanged text; 0 when no system call failed (and always 0
    // with the other messages).
    std::int32_t osError;
};

// Window messages: first parameter the DeviceNotice, second the payload length.
inline constexpr std::uint32_t WM_DEVICE_INFO = 1025;
inline constexpr std::uint32_t WM_DEVICE_ERROR = 1026;
inline constexpr std::uint32_t WM_DEVICE_EVENT = 1027;

// Device event codes 1..29 stand for the set bits 0..28 of the unit's status
// word. The application acts on the two hook codes (HOOK_EVENT_OFF_HOOK and
// HOOK_EVENT_ON_HOOK); the control itself sets its Status property on bits 5
// and 6 (codes 6 and 7).
inline constexpr std::int32_t DEVICE_EVENT_STATUS_CLEAR = 6;  // Status becomes 0
inline constexpr std::int32_t DEVICE_EVENT_STATUS_SET = 7;    // Status becomes 1
inline constexpr std::int32_t DEVICE_EVENT_CALL = 30;
inline constexpr std::int32_t DEVICE_EVENT_COUNTS = 31;
inline constexpr std::int32_t DEVICE_EVENT_DIGIT = 32;
// The unit's answer to a dial or hang-up command, numbered apart from the
// unit's own event codes: two payload bytes, the
// command's code and its CommandAnswer (0 acknowledged, 1 refused, 2 none).
inline constexpr std::int32_t DEVICE_EVENT_COMMAND_ANSWER = 0x100;
