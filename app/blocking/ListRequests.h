#pragma once
// What the windows need to put a call's number on the block or allow list:
// which number a row gives, which file each list is, and the adding itself.

#include <optional>
#include <string>
#include <string_view>

#include "app/blocking/ListRule.h"

enum class ListKind { Block, Allow };

// "blocklist.txt" or "allowlist.txt".
const char* ListFileName(ListKind kind);

// The number a row of the call lists gives for a rule: its number cell
// without the blanks around it, when that is a number (digits and the
// separators people write between them). Nothing for an empty cell and for
// the texts the unit sends instead of a number ("Number Withheld",
// "Unavailable"), which no rule can hold: the menu items are then disabled.
std::optional<std::string> ListableNumber(std::string_view rowNumber);

// Adds `number` with `label` (Windows-1252, may be empty) to the list in
// `folder` (with a trailing '/'); the file is created by the first rule.
// Throws UserError when the number cannot be a rule or the file cannot be
// written, std::system_error when an existing file cannot be read.
void AddNumberToList(const std::string& folder, ListKind kind, std::string_view number, std::string_view label,
                     const ToNationalForm& toNational);
