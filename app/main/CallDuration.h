#pragma once
#include <cstdint>
#include <string>

// The length of a call as elapsed time, "hh:mm:ss": hours take two digits or
// more and go past 23 for a long call; part seconds are dropped; a negative
// length (the clock was set back) counts by its size.
std::string DurationText(std::int64_t milliseconds);
