#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// A decimal integer with an optional sign that fits in 32 bits, the whole
// text and nothing else; nullopt otherwise.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);
