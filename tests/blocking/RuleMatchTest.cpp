/*
 * Checks which rule FindMatchingRule picks from a list read by ReadRuleList. An exact rule wins
 * over any prefix rule, and among prefixes the longest one wins.
 */
#include <gtest/gtest.h>

#include "app/blocking/ListReader.h"
#include "app/blocking/RuleMatch.h"

namespace {

TEST(RuleMatch, ExactDigitsFirstThenTheLongestPrefix) {
    // Spaces inside a rule and a trailing star are accepted, and the text after a tab becomes the
    // rule's label.
    const RuleList list = ReadRuleList(
        "0800*\tFree\n"
        "0800 123*\tFree 123\n"
        "0800 1234 567\tThat one\n"
        "01632 960333\tSurvey\n",
        {});
    ASSERT_EQ(list.rules.size(), 4u);
    struct Case {
        const char* number;
        const char* label;  // nullptr: no rule holds it
    };
    // Spaces and a hyphen in the caller's number are ignored, but letters prevent any match, as
    // the 0800 abc and the withheld and unavailable texts show.
    const Case cases[] = {
        {"01632960333", "Survey"},
        {"01632 960-333", "Survey"},
        {"016329603330", nullptr},   // longer than the number
        {"0163296033", nullptr},     // shorter
        {"08001234567", "That one"},  // exact beats both prefixes
        {"08001239999", "Free 123"},
        {"0800999", "Free"},
        {"0800", "Free"},            // a prefix holds itself
        {"080", nullptr},
        {"Number Withheld", nullptr},
        {"Number Unavailable", nullptr},
        {"", nullptr},
        {"0800 abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const ListRule* rule = FindMatchingRule(list.rules, c.number);
        if (c.label == nullptr) {
            EXPECT_EQ(rule, nullptr);
        } else {
            ASSERT_NE(rule, nullptr);
            // Rules are compared by label, because both 0800 prefix rules would match some of
            // these numbers.
            EXPECT_EQ(rule->label, c.label);
        }
    }
}

}  // namespace
