/*
 * Matches a number's digits against list rules: an exact rule wins at once, else the longest
 * prefix rule.
 */
#include "app/blocking/RuleMatch.h"

#include "app/blocking/NumberDigits.h"

const ListRule* FindMatchingRule(const std::vector<ListRule>& rules, std::string_view number) {
    const auto digits = DigitsOfNumber(number);
    if (!digits) return nullptr;
    const ListRule* best = nullptr;
    for (const ListRule& rule : rules) {
        if (!rule.prefix) {
            // Returning mid-loop lets an exact rule beat any prefix rule, in any order.
            if (rule.digits == *digits) return &rule;
        } else if (digits->starts_with(rule.digits) && (!best || rule.digits.size() > best->digits.size())) {
            best = &rule;
        }
    }
    return best;
}
