#pragma once
// Finding the rule of a list that holds an incoming number.

#include <string_view>
#include <vector>

#include "app/blocking/ListRule.h"

// The rule that holds `number` (the number as the call log keeps it): a rule
// with the same digits first, else the prefix rule with the most digits that
// begins it; nullptr when none does or when `number` is not a number (a
// reason text such as "Number Withheld").
const ListRule* FindMatchingRule(const std::vector<ListRule>& rules, std::string_view number);
