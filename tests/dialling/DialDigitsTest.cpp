// The digits the unit is asked to dial for a number as the lists show it.
#include <gtest/gtest.h>

#include "app/dialling/DialDigits.h"

namespace {

TEST(DialDigits, TakesTheDigitsWithABracketedPrefixInFront) {
    struct Case {
        const char* number;
        const char* digits;
    };
    const Case cases[] = {
        {"01632960444", "01632960444"},
        {"01632 960444", "01632960444"},
        {"(01632) 960-444", "01632960444"},
        {"01632960444 [18866]", "1886601632960444"},
        {"01632960444 [18866]  ", "1886601632960444"},
        {"01632960444[9]", "901632960444"},
        // Square brackets only count at the end, as the prefix rules put them.
        {"[18866] 01632960444", "1886601632960444"},
        {"*31#01632960444", "3101632960444"},
        {"Number Withheld", ""},
        {"Number Unavailable", ""},
        {"", ""},
        {"[]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DialDigits(c.number), c.digits) << c.number;
}

TEST(DialDigits, KnowsNumbersWrittenWithPlus) {
    EXPECT_TRUE(WrittenWithPlus("+44 1632 960444"));
    EXPECT_TRUE(WrittenWithPlus("  +44"));
    EXPECT_FALSE(WrittenWithPlus("0044 1632 960444"));
    EXPECT_FALSE(WrittenWithPlus("01632 +960444"));
    EXPECT_FALSE(WrittenWithPlus(""));
}

}  // namespace
