// Putting a row's number on a list from the windows: which number a row
// gives, the adding, and whether the phone book names the number.
#include <gtest/gtest.h>

#include "app/blocking/BookNamesNumber.h"
#include "app/blocking/ListRequests.h"
#include "app/blocking/NationalFormForLists.h"
#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "tests/blocking/CountryForTests.h"
#include "tests/support/Files.h"

namespace {

using blockingtest::kUnitedKingdom;

// `ListableNumber` trims the cell and returns it as written, separators included. Text without
// digits, or with the unit's "*" and "#" keys, gives nullopt.
TEST(ListRequests, OnlyARowWithANumberGivesOne) {
    struct Case {
        const char* cell;
        std::optional<std::string> number;
    };
    const Case cases[] = {
        {"01632 960333", "01632 960333"},
        {"  (01632) 960-333 ", "(01632) 960-333"},
        {"0800.123.456", "0800.123.456"},
        {"Number Withheld", std::nullopt},
        {"Unavailable", std::nullopt},
        {"Private", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"- . ()", std::nullopt},
        // A dialled number with the unit's special keys is no rule either.
        {"*31#01632960333", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(ListableNumber(c.cell), c.number);
    }
}

// The list kind chooses between blocklist.txt and allowlist.txt in the folder, and only the chosen
// file is created.
TEST(ListRequests, TheFileIsCreatedByTheFirstRuleAndKeepsItsOtherLines) {
    testsupport::TempFolder dir;
    const std::string folder = dir.Path();
    AddNumberToList(folder, ListKind::Block, "01632 960333", "Survey", kUnitedKingdom);
    EXPECT_EQ(testsupport::ReadFile(dir.File("blocklist.txt")), "01632 960333\tSurvey\n");
    EXPECT_FALSE(PathExists(dir.File("allowlist.txt")));

    testsupport::WriteFile(dir.File("allowlist.txt"), "# family\r\n07700 900111\tMum\r\n");
    // The existing file's CR LF breaks and its other lines are kept, and an empty label adds no
    // TAB.
    AddNumberToList(folder, ListKind::Allow, "07700 900222", "", kUnitedKingdom);
    EXPECT_EQ(testsupport::ReadFile(dir.File("allowlist.txt")), "# family\r\n07700 900111\tMum\r\n07700 900222\r\n");
}

TEST(ListRequests, ANumberThatCannotBeARuleLeavesNoFile) {
    testsupport::TempFolder dir;
    // Without a country function the international number cannot become a rule. It throws
    // `UserError` before any file is written.
    EXPECT_THROW(AddNumberToList(dir.Path(), ListKind::Block, "+44 1632 960333", "", ToNationalForm{}), UserError);
    EXPECT_FALSE(PathExists(dir.File("blocklist.txt")));
}

// The first number is written to row 1 without inserting, so this relies on a new table already
// having that row. Each later number gets a row inserted at `RowCount()` and uses the index
// `InsertEntry` returns.
PhoneBookTable BookWith(std::initializer_list<const char*> numbers) {
    PhoneBookTable book;
    std::size_t row = 0;
    for (const char* number : numbers) {
        row = row == 0 ? 1 : book.InsertEntry(book.RowCount());
        book.SetCell(PHONE_BOOK_NAME, row, "Someone");
        book.SetCell(PHONE_BOOK_NUMBER, row, number);
    }
    return book;
}

// The book holds an entry with no number, 01632 960333, +44 7700 900555, and a text with no
// digits.
TEST(ListRequests, ThePhoneBookNamesTheSameDigitsAndWithACountryTheSameNumber) {
    const PhoneBookTable book = BookWith({"", "01632 960333", "+44 7700 900555", "Reception"});
    struct Case {
        const char* number;
        const char* country;
        bool named;
    };
    // With no country, only the same digits match, so 07700900555 does not find +44 7700 900555.
    // With "GB" both forms of a number match. A text without digits matches nothing, not even the
    // empty entry.
    const Case cases[] = {
        {"01632960333", "", true},
        {"(01632) 960-333", "", true},
        {"01632960334", "", false},
        {"07700900555", "", false},  // another written form needs a country
        {"07700900555", "GB", true},
        {"01632960333", "GB", true},
        {"07700900556", "GB", false},
        // Texts without digits name nothing, not even the entry without one.
        {"Number Withheld", "GB", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " / " + c.country);
        EXPECT_EQ(BookNamesNumber(book, c.number, NumberForms(c.country)), c.named);
    }
}

// Without a country, `NationalFormForLists` gives an empty function. With "GB", 44-prefixed digits
// gain the trunk 0, and another country's digits give nullopt rather than the "00" form the test
// country produces.
TEST(ListRequests, RulesWithACountryCodeNeedTheCountry) {
    EXPECT_FALSE(NationalFormForLists(NumberForms()));
    const ToNationalForm britain = NationalFormForLists(NumberForms("GB"));
    ASSERT_TRUE(britain);
    EXPECT_EQ(britain("441632960333"), std::optional<std::string>("01632960333"));
    EXPECT_EQ(britain("4915123456789"), std::nullopt);  // another country's number
}

}  // namespace
