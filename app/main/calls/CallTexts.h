#pragma once
// The texts a call is shown and stored with, from what the line and the
// clock give.
#include <cstdint>
#include <string>
#include <string_view>

// CellText, which every text of a call passes through on its way to a cell.
#include "app/files/CellText.h"

// What a dialled-character report adds to the dialled number: the unit
// reports "*" as ";" and "#" as "<", and "@" for a pause, which is dropped.
// Any other text is kept as it came.
std::string MapDialledChar(std::string_view reported);

// The length of a call as elapsed time, "hh:mm:ss": hours take two digits or
// more and go past 23 for a long call; part seconds are dropped; a negative
// length (the clock was set back) counts by its size.
std::string DurationText(std::int64_t milliseconds);
