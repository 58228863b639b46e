#pragma once
// Reads blocklist.txt and allowlist.txt.
//
// One rule a line: a number compared by its digits (space, '-', '.', '(' and
// ')' between them are ignored), or a prefix written with a trailing '*'
// after at least four digits. A leading '+' or "00" marks an international
// number, turned into the national form through ToNationalForm. The label
// starts at the first TAB or at the first character that cannot be part of
// a number, and is optional. A line starting with '#' is a comment; blank
// lines are allowed. Any other line is skipped and reported with its line
// number; every good line still holds.

#include <string_view>
#include <variant>

#include "app/blocking/ListRule.h"

inline constexpr std::size_t kMinimumPrefixDigits = 4;
inline constexpr std::size_t kMaximumRuleDigits = 30;

// A blank or comment line.
struct NoRule {};

// The rule on one line of text (the program's text, without line break), or
// nothing, or the reason (a sentence) why the line is no rule.
std::variant<ListRule, NoRule, ListProblem> ReadListLine(std::string_view line, const ToNationalForm& toNational);

// Every rule of a whole file's bytes (UTF-8 or Windows-1252, LF or CR LF).
RuleList ReadRuleList(std::string_view bytes, const ToNationalForm& toNational);
