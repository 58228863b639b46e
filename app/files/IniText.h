#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The settings-file format on text held in memory: section lines "[name]",
// key lines "key=value". Section and key names match without regard to the
// case of ASCII letters; the value is the text after the first "=", without
// surrounding blanks (spaces and TABs). Lines may end in CR, LF or CR LF;
// lines that are neither a section nor a key line, and everything the
// program does not look for, are left exactly as they are.

// The value of the first `key` in the first section named `section`.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// `text` with `key` set to `value`: the key's line is rewritten in place as
// key=value (keeping the file's spelling of the key), or a new key line is
// put after the last non-blank line of the section, or the section is
// appended at the end of the text, right after the last line (no blank line
// between sections). New lines end with CR LF. A CR, LF or NUL
// in the section, key or value is written as a space, so a value can never
// break its line or add one.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// An integer as the settings file holds it: decimal with an optional sign,
// or, only when the value is longer than two characters, hexadecimal after
// "0x" or "0X" (up to 32 bits, read as two's complement). Anything else,
// including a number outside 32 bits, is not an integer.
std::optional<std::int32_t> ParseIniInteger(std::string_view value);
