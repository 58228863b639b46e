#pragma once
// The device event codes both sides act on: the control raises them as
// EventChanged, the program mutes, times and names calls on the handset's
// two and follows the unit's hold of the line. Codes 1 to 29 stand for the
// set bits 0 to 28 of the unit's status word; these are bits 4, 26 and 9.
#include <cstdint>

inline constexpr std::int16_t HOOK_EVENT_OFF_HOOK = 5;
inline constexpr std::int16_t HOOK_EVENT_ON_HOOK = 27;
// The unit holds the line (it took it with a dial); no code says it let go.
inline constexpr std::int16_t HOOK_EVENT_LINE_HELD = 10;
