#pragma once
// Telephone numbers compared by their digits alone.

#include <optional>
#include <string>
#include <string_view>

// True for the characters a written number may hold between its digits:
// space, '-', '.', '(' and ')'.
bool IsNumberSeparator(char c);

// The digits of a number written with digits and separators only; nothing
// when the text holds any other character ("Number Withheld") or no digit.
std::optional<std::string> DigitsOfNumber(std::string_view number);

// True when both texts are numbers with the same digits.
bool SameDigits(std::string_view a, std::string_view b);
