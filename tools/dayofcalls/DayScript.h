#pragma once
// Writes an emulator script of a day on one line: incoming calls named and
// unknown, withheld and unavailable, answered and missed; outgoing calls with
// and without the dialling prefix, with star codes and with a key the
// program drops; a handset lifted and put down again; missed calls the unit
// keeps from before the program started; and, when asked, a call in progress
// at midnight.
#include <cstdint>
#include <string>

namespace dayofcalls {

struct DayPlan {
    int calls = 60;
    std::uint32_t seed = 1;
    // Script time at which the program's clock passes midnight; a call is
    // then answered before it and hung up after it. Negative: none.
    std::int64_t midnightAtMs = -1;
    // Time the program gets to start and connect before the first call.
    std::int64_t startUpMs = 4000;
    // Every pause within and between calls is divided by this (a month of
    // calls played in minutes); pauses never go below 30 ms, so the unit's
    // frames still come one after the other as on the line.
    int speed = 1;
};

std::string GenerateDay(const DayPlan& plan);

}  // namespace dayofcalls
