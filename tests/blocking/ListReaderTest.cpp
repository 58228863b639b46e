/*
 * Tests how list text becomes rules. `ReadListLine` turns one line into a `ListRule`, a `NoRule`
 * or a `ListProblem` whose reason is a sentence. `ReadRuleList` reads a whole file, keeps every
 * good line with its line number counted from 1, and collects the bad ones as problems. The text
 * encoding of labels is decided once for the whole file.
 */
#include <gtest/gtest.h>

#include "app/blocking/ListReader.h"
#include "tests/blocking/CountryForTests.h"

namespace {

using blockingtest::kUnitedKingdom;

// From the cases: spaces, parentheses, hyphens and dots between digits are dropped. The label
// starts at a TAB, or at the first character that cannot belong to a number, and is trimmed. A
// final "*" marks a prefix and is not stored among the digits.
TEST(ListReader, GoodLinesGiveTheirRule) {
    struct Case {
        const char* line;
        const char* digits;
        bool prefix;
        const char* label;
    };
    // "+1 202 555 0100" gives 0012025550100 because the test country writes other countries'
    // numbers as dialled, with "00".
    const Case cases[] = {
        {"01632960333", "01632960333", false, ""},
        {"01632 960333", "01632960333", false, ""},
        {"(01632) 960-333.", "01632960333", false, ""},
        {"  01632960333  ", "01632960333", false, ""},
        {"01632960333\tDouble glazing", "01632960333", false, "Double glazing"},
        {"01632960333 Double glazing  ", "01632960333", false, "Double glazing"},
        // The TAB starts the label even where a number character follows it.
        {"0163\t2960333 is a test", "0163", false, "2960333 is a test"},
        {"01632 960-333\t", "01632960333", false, ""},
        {"0800*\tFree calls", "0800", true, "Free calls"},
        {"0800 1*", "08001", true, ""},
        {"0871 * survey", "0871", true, "survey"},
        // International forms become national with the country set.
        {"+44 1632 960333\tLondon", "01632960333", false, "London"},
        {"0044 1632 960333", "01632960333", false, ""},
        {"+44 1632*", "01632", true, ""},
        {"+1 202 555 0100", "0012025550100", false, ""},
        // A label's control characters become spaces.
        {"0123456\tA\x01" "B", "0123456", false, "A B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The result is a variant, so a null `get_if` means the line came back as `NoRule` or
        // `ListProblem`.
        const auto read = ReadListLine(c.line, kUnitedKingdom);
        const auto* rule = std::get_if<ListRule>(&read);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->digits, c.digits);
        EXPECT_EQ(rule->prefix, c.prefix);
        EXPECT_EQ(rule->label, c.label);
    }
}

// An empty line, a line of only spaces or TABs, and a line whose first non-blank character is "#"
// give no rule, even when the comment holds a number.
TEST(ListReader, CommentsAndBlankLinesAreNoRules) {
    for (const char* line : {"", "   ", "\t", "# 01632960333", "  # indented comment"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(std::holds_alternative<NoRule>(ReadListLine(line, kUnitedKingdom)));
    }
}

// Only a part of each reason is checked, so rewording the rest of a sentence keeps the test
// passing, but every reason must end with a full stop.
TEST(ListReader, BadLinesSayWhy) {
    struct Case {
        const char* line;
        const char* reason;  // a part of the sentence
        bool withCountry = true;
    };
    // Digit counts ignore spacing: "01 6*" has 3 digits. "+44 16*" is written with 4 digits, but
    // its national form "016" has 3, so it is refused. The 31-digit line exceeds the 30-digit
    // limit.
    const Case cases[] = {
        {"Double glazing", "no number"},
        {"-- ()", "no number"},
        {"\tlabel only", "no number"},
        {"01 6*", "at least 4 digits"},
        {"016*", "at least 4 digits"},
        {"*", "no number"},
        {"01*63", "\"*\" may only end"},
        {"0800**", "\"*\" may only end"},
        {"0163+44", "\"+\" may only begin"},
        {"++44 1632", "\"+\" may only begin"},
        {"00", "no number after"},
        {"+44 1632 960333", "country", false},
        {"0044 1632 960333", "country", false},
        {"+", "no number"},
        {"+44*", "at least 4 digits"},
        // Four digits written, but the national form of the prefix is shorter.
        {"+44 16*", "at least 4 digits"},
        {"0123456789012345678901234567890", "more than 30 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Cases marked false pass an empty `ToNationalForm`, so international numbers can only
        // fail with a reason about the country.
        const auto read = ReadListLine(c.line, c.withCountry ? kUnitedKingdom : ToNationalForm{});
        const auto* problem = std::get_if<ListProblem>(&read);
        ASSERT_NE(problem, nullptr);
        EXPECT_NE(problem->reason.find(c.reason), std::string::npos) << problem->reason;
        EXPECT_EQ(problem->reason.back(), '.') << "a sentence";
    }
}

TEST(ListReader, AWholeFileKeepsEveryGoodLineAndNumbersTheBadOnes) {
    const std::string file =
        "# nuisance callers\r\n"
        "01632960333\tSurvey\r\n"
        "\r\n"
        "call me maybe\r\n"
        "0800*\r\n"
        "016*\r\n"
        "07700900555";  // no line break at the end
    // Line numbers count comment and blank lines, and the last line is read even without a line
    // break. The CRs are stripped, since the rules and label compare equal without them.
    const RuleList list = ReadRuleList(file, {});
    ASSERT_EQ(list.rules.size(), 3u);
    EXPECT_EQ(list.rules[0].digits, "01632960333");
    EXPECT_EQ(list.rules[0].label, "Survey");
    EXPECT_EQ(list.rules[0].line, 2u);
    EXPECT_EQ(list.rules[1].digits, "0800");
    EXPECT_EQ(list.rules[1].line, 5u);
    EXPECT_EQ(list.rules[2].digits, "07700900555");
    EXPECT_EQ(list.rules[2].line, 7u);
    ASSERT_EQ(list.problems.size(), 2u);
    EXPECT_EQ(list.problems[0].line, 4u);
    EXPECT_EQ(list.problems[1].line, 6u);
    // A byte-order mark begins no rule, wherever it stands: removing the line
    // before it must not change what the line holds.
    const RuleList marked = ReadRuleList("0123456\n\xEF\xBB\xBF\xEF\xBB\xBF 0654321\n", {});
    ASSERT_EQ(marked.rules.size(), 2u);
    EXPECT_EQ(marked.rules[1].digits, "0654321");
}

// Labels come out in the program's single-byte text. UTF-8 "€" (E2 82 AC) becomes 0x80, and a
// character with no single-byte form becomes "?".
TEST(ListReader, LabelsOfEitherEncodingBecomeTheProgramsText) {
    struct Case {
        const char* what;
        std::string file;
        std::string label;
    };
    const Case cases[] = {
        {"UTF-8", "0123456\tZo\xC3\xAB \xE2\x82\xAC\n", "Zo\xEB \x80"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "0123456\tZo\xC3\xAB\n", "Zo\xEB"},
        {"UTF-8, a character Windows-1252 lacks", "0123456\t\xE2\x98\x8E call\n", "? call"},
        {"Windows-1252", "0123456\tZo\xEB \x80\n", "Zo\xEB \x80"},
        // One byte that is not UTF-8 makes the whole file Windows-1252.
        {"mixed", "0123456\tZo\xC3\xAB\n0654321\t\xE9t\xE9\n", "Zo\xC3\xAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RuleList list = ReadRuleList(c.file, {});
        ASSERT_FALSE(list.rules.empty());
        EXPECT_EQ(list.rules[0].label, c.label);
        EXPECT_EQ(list.rules[0].digits, "0123456");
        EXPECT_TRUE(list.problems.empty());
    }
}

}  // namespace
