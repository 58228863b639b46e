#pragma once
// One rule of the allow or block list, and what reading a list gives.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ListRule {
    std::string digits;  // as an incoming call carries them (national form)
    bool prefix = false;  // true: every number that begins with the digits
    std::string label;   // Windows-1252, may be empty
    std::size_t line = 0;  // 1-based line of the file

    bool SameNumber(const ListRule& other) const { return digits == other.digits && prefix == other.prefix; }
};

// A line that was skipped, and why (a sentence).
struct ListProblem {
    std::size_t line = 0;
    std::string reason;
};

struct RuleList {
    std::vector<ListRule> rules;
    std::vector<ListProblem> problems;
};

// Turns an international number, given as the digits after "+" or "00"
// (country code first), into the digits a call from it carries on this line
// for the configured country; nothing when it cannot. For a prefix rule only
// the leading digits of a number are given. An empty function means that no
// country is configured, and such rules are refused.
using ToNationalForm = std::function<std::optional<std::string>(std::string_view internationalDigits)>;
