#pragma once
#include <string>
#include <string_view>

// What a dialled-character report adds to the dialled number: the unit
// reports "*" as ";" and "#" as "<", and "@" for a pause, which is dropped.
// Any other text is kept as it came.
std::string MapDialledChar(std::string_view reported);
