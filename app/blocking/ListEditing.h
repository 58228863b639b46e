#pragma once
// Adding, relabelling and removing rules of a list file while every other
// line (comments, blank lines, lines the reader skips) stays byte for byte.
//
// The byte functions work on a whole file's bytes; the file functions read
// the file, apply the change and save it atomically. A list file is created
// only by the first rule added to it. A file that exists but cannot be read
// is never written: the read's std::system_error goes to the caller. A
// number that cannot be a rule is refused with a UserError that says why.
// Labels are the program's text (Windows-1252); they are written in the
// file's encoding (UTF-8 for a new file), control characters as spaces.

#include <optional>
#include <string>
#include <string_view>

#include "app/blocking/ListRule.h"

// The bytes with the rule for `number` (digits, separators, an optional
// leading '+' and trailing '*') added at the end, in the file's line breaks.
// When a line already holds the same rule, that line's label is replaced
// instead (an empty `label` leaves it as it is).
std::string AddRuleToListBytes(std::string_view bytes, std::string_view number, std::string_view label,
                               const ToNationalForm& toNational);

// The bytes without the lines that hold `rule`'s number (same digits, same
// prefix mark); nothing when no line does.
std::optional<std::string> RemoveRuleFromListBytes(std::string_view bytes, const ListRule& rule,
                                                   const ToNationalForm& toNational);

// The bytes with `label` on the lines that hold `rule`'s number (an empty
// label removes it); the number keeps its spelling. Nothing when no line
// holds the rule.
std::optional<std::string> ChangeRuleLabelInListBytes(std::string_view bytes, const ListRule& rule,
                                                      std::string_view label, const ToNationalForm& toNational);

void AddRuleToListFile(const std::string& path, std::string_view number, std::string_view label,
                       const ToNationalForm& toNational);
// False when the file does not exist or no line holds the rule (nothing written).
bool RemoveRuleFromListFile(const std::string& path, const ListRule& rule, const ToNationalForm& toNational);
bool ChangeRuleLabelInListFile(const std::string& path, const ListRule& rule, std::string_view label,
                               const ToNationalForm& toNational);
