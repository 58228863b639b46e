#pragma once
// What the unit is asked to dial for a number as a list shows it: its digits
// 0-9 and nothing else, so "01632 960444", "01632-960444" and
// "(01632) 960444" all dial 01632960444. An outgoing row whose dialling
// prefix is shown in square brackets after the number ("01632960444
// [18866]") was dialled with that prefix in front, and is dialled so again:
// 1886601632960444. Texts such as "Number Withheld" give no digits.
#include <string>
#include <string_view>

std::string DialDigits(std::string_view number);

// True when the text is written in international form with a leading '+'
// (blanks before it allowed): its digits alone would reach another number.
bool WrittenWithPlus(std::string_view number);
