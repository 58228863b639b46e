#pragma once
// The two device event codes of the handset that both sides act on: the
// control raises them as EventChanged, the program mutes, times and names
// calls on them. Codes 1 to 29 stand for the set bits 0 to 28 of the unit's
// status word; these two are bits 4 and 26.
#include <cstdint>

inline constexpr std::int16_t HOOK_EVENT_OFF_HOOK = 5;
inline constexpr std::int16_t HOOK_EVENT_ON_HOOK = 27;
