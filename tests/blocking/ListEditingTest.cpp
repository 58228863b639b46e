/*
 * Tests the list editing functions, which change a list's bytes as little as possible. Adding
 * appends one line in the file's own line breaks, or relabels the line whose rule has the same
 * digits. Removing and relabelling touch only the lines of the given rule, and return nullopt when
 * no line holds it. The file versions create the file on the first addition, return false for a
 * missing file, and refuse to replace a path that is not a file. Rules are built through
 * `ReadListLine` with the test country, so they match the way the editor reads lines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <system_error>

#include "app/blocking/ListEditing.h"
#include "app/blocking/ListReader.h"
#include "app/files/UserError.h"
#include "tests/blocking/CountryForTests.h"
#include "tests/support/Files.h"

namespace {

using blockingtest::kUnitedKingdom;

// `std::get` throws if the line is not a rule, so a mistyped rule text fails the test instead of
// passing silently.
ListRule RuleOf(const std::string& line) {
    return std::get<ListRule>(ReadListLine(line, kUnitedKingdom));
}

// Comments, a blank line, a line the reader skips, odd spacing and a
// Windows line break: none of it may change when another line does.
const std::string kCrLfFile =
    "# Calls we never want\r\n"
    "\r\n"
    "01632 960333\tSurvey\r\n"
    "rubbish line\r\n"
    "  0800*   Free calls\r\n"
    "07700 900555";

// Each case gives the list's bytes before, the number and label to add, and the exact bytes
// expected after.
TEST(ListEditing, AddingAppendsOneLineInTheFilesLineBreaks) {
    struct Case {
        const char* what;
        std::string before;
        const char* number;
        const char* label;
        std::string after;
    };
    // From the cases: the number is trimmed but keeps its spacing. A blank label writes no TAB. A
    // TAB inside a label becomes a space. A file without a final break gets one in its own style
    // before the new line. The label, given in the program's single-byte text, is written as UTF-8
    // (0xEB becomes C3 AB) unless the file's labels are already Windows-1252.
    const Case cases[] = {
        {"new file", "", " 01632 960111 ", "Nora", "01632 960111\tNora\n"},
        {"without label", "", "01632960111", "  ", "01632960111\n"},
        {"CR LF, no break at the end", kCrLfFile, "0871*", "Survey\tline", kCrLfFile + "\r\n0871*\tSurvey line\r\n"},
        {"LF", "# list\n0123456\n", "+44 1632 960111", "", "# list\n0123456\n+44 1632 960111\n"},
        {"label in UTF-8", "0123456\n", "0654321", "Zo\xEB", "0123456\n0654321\tZo\xC3\xAB\n"},
        {"label in Windows-1252", "0123456\tR\xE9my\n", "0654321", "Zo\xEB", "0123456\tR\xE9my\n0654321\tZo\xEB\n"},
        // The same number (by its digits) again: the label changes, no second line.
        {"present", kCrLfFile, "01632-960-333", "Pollster",
         "# Calls we never want\r\n\r\n01632 960333\tPollster\r\nrubbish line\r\n  0800*   Free calls\r\n07700 900555"},
        {"present, no label given", kCrLfFile, "01632960333", "", kCrLfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `SCOPED_TRACE` names the failing case, since all cases share this one assertion.
        EXPECT_EQ(AddRuleToListBytes(c.before, c.number, c.label, kUnitedKingdom), c.after);
    }
}

// Refused cases: an empty number, a prefix of only 3 digits, text with no digits, words after the
// number, a TAB inside the number, and an international number with no country function.
TEST(ListEditing, ANumberThatCannotBeARuleIsRefused) {
    struct Case {
        const char* number;
        ToNationalForm country;
    };
    const Case cases[] = {
        {"", kUnitedKingdom},
        {"016*", kUnitedKingdom},
        {"Number Withheld", kUnitedKingdom},
        {"0123 456 Bob", kUnitedKingdom},
        {"0123\t456", kUnitedKingdom},
        {"+44 1632 960333", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Any refusal must throw `UserError`, not return altered bytes.
        EXPECT_THROW(AddRuleToListBytes("0123456\n", c.number, "", c.country), UserError);
    }
}

// A removed line takes its line break with it. Removing the last line, which had no break, leaves
// the previous line's "\r\n" at the end.
TEST(ListEditing, RemovingAndRelabellingTouchOnlyTheLinesOfThatRule) {
    EXPECT_EQ(RemoveRuleFromListBytes(kCrLfFile, RuleOf("01632960333"), kUnitedKingdom),
              "# Calls we never want\r\n\r\nrubbish line\r\n  0800*   Free calls\r\n07700 900555");
    EXPECT_EQ(RemoveRuleFromListBytes(kCrLfFile, RuleOf("07700900555"), kUnitedKingdom),
              "# Calls we never want\r\n\r\n01632 960333\tSurvey\r\nrubbish line\r\n  0800*   Free calls\r\n");
    // The prefix and the exact number with the same digits are different rules.
    EXPECT_EQ(RemoveRuleFromListBytes(kCrLfFile, RuleOf("0800"), kUnitedKingdom), std::nullopt);
    // Every line of the rule goes, duplicates and differently labelled lines included, while the
    // exact rule "0800" stays.
    EXPECT_EQ(RemoveRuleFromListBytes("0800*\n0800*\tagain\n0800\n", RuleOf("0800*"), kUnitedKingdom), "0800\n");
    // A rule written in the international form is the same rule.
    EXPECT_EQ(RemoveRuleFromListBytes("+44 1632 960333\n", RuleOf("01632960333"), kUnitedKingdom), "");

    // The label is rewritten after a single TAB. The number's text and its leading spaces are
    // kept, so "  0800*   Free calls" becomes "  0800*\tFreephone".
    EXPECT_EQ(ChangeRuleLabelInListBytes(kCrLfFile, RuleOf("0800*"), "Freephone", kUnitedKingdom),
              "# Calls we never want\r\n\r\n01632 960333\tSurvey\r\nrubbish line\r\n  0800*\tFreephone\r\n"
              "07700 900555");
    // An empty label drops both the TAB and the old label.
    EXPECT_EQ(ChangeRuleLabelInListBytes(kCrLfFile, RuleOf("01632960333"), "", kUnitedKingdom),
              "# Calls we never want\r\n\r\n01632 960333\r\nrubbish line\r\n  0800*   Free calls\r\n07700 900555");
    // No line holds 0123456, so relabelling returns nullopt instead of an unchanged copy.
    EXPECT_EQ(ChangeRuleLabelInListBytes(kCrLfFile, RuleOf("0123456"), "x", kUnitedKingdom), std::nullopt);
}

TEST(ListEditing, TheFileIsCreatedByTheFirstAdditionAndAnUnreadableOneIsLeftAlone) {
    testsupport::TempFolder folder;
    const std::string path = folder.File("blocklist.txt");
    // Removing or relabelling in a missing file returns false and does not create it.
    EXPECT_FALSE(RemoveRuleFromListFile(path, RuleOf("0123456"), kUnitedKingdom));
    EXPECT_FALSE(ChangeRuleLabelInListFile(path, RuleOf("0123456"), "x", kUnitedKingdom));
    struct stat st {};
    EXPECT_NE(::stat(path.c_str(), &st), 0) << "no file before the first rule";

    // The first addition creates the file with "\n" breaks. The second appends without a TAB
    // because its label is empty.
    AddRuleToListFile(path, "0123456", "First", kUnitedKingdom);
    AddRuleToListFile(path, "0654321", "", kUnitedKingdom);
    EXPECT_EQ(testsupport::ReadFile(path), "0123456\tFirst\n0654321\n");
    EXPECT_TRUE(ChangeRuleLabelInListFile(path, RuleOf("0654321"), "Second", kUnitedKingdom));
    EXPECT_TRUE(RemoveRuleFromListFile(path, RuleOf("0123456"), kUnitedKingdom));
    EXPECT_EQ(testsupport::ReadFile(path), "0654321\tSecond\n");

    // Something that exists but cannot be read as a file is never replaced.
    const std::string folderPath = folder.File("allowlist.txt");
    ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
    // A directory at the path makes adding throw `std::system_error`, and the directory is still
    // there afterwards.
    EXPECT_THROW(AddRuleToListFile(folderPath, "0123456", "", kUnitedKingdom), std::system_error);
    ASSERT_EQ(::stat(folderPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
