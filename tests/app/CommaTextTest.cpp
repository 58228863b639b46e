#include "app/phonebook/CommaText.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

TEST(CommaText, Writing) {
    const struct {
        Fields fields;
        std::string text;
    } cases[] = {
        {{"plain", "Caf\xe9"}, "plain,Caf\xe9"},
        {{"a b"}, "\"a b\""},
        {{"Bloggs, Joe"}, "\"Bloggs, Joe\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there", "\x01", "\x1f"}, "\"tab\there\",\"\x01\",\"\x1f\""},
        {{"\x7f", "\x80\xff"}, "\x7f,\x80\xff"},
        {{"", ""}, ","},
        {Fields(10), ",,,,,,,,,"},
        {{""}, "\"\""},  // a line of one empty field
        {{}, ""},
        {{"a", ""}, "a,"},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteCommaText(c.fields), c.text) << testing::PrintToString(c.fields);
}

TEST(CommaText, Reading) {
    const struct {
        std::string text;
        Fields fields;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"\"\"", {""}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},  // the trailing comma's empty field
        {",,,,,,,,,", Fields(10)},
        {"  a , b  ", {"a", "b"}},
        {"a, ", {"a"}},  // a comma followed by blanks adds no field
        {"a b", {"a", "b"}},  // an unquoted blank separates fields
        {"\"a, b\",c", {"a, b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"a\"b", {"a", "b"}},
        {"\"open ended, \"\"still", {"open ended, \"still"}},  // no closing quote: the rest of the line
        {"\"", {""}},
        {"a\tb", {"a", "b"}},
        {std::string("a,b\0,c", 6), {"a", "b"}},  // a NUL ends the line
        {std::string("\0", 1), {}},
        {"x,\"\",y", {"x", "", "y"}},
        {"\x80\xff,\xe9", {"\x80\xff", "\xe9"}},
        {"\"a\"\"", {"a\""}},  // a doubled quote at the end of the line
        {"\"a\"\"b\",\"plain\",\"c\"\"\"\"\",d", {"a\"b", "plain", "c\"\"", "d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadCommaText(c.text), c.fields) << testing::PrintToString(c.text);
}

// What the writer makes, the reader gives back, for fields of every kind of
// byte except those that end a line (CR, LF, NUL), which a field never holds.
TEST(CommaText, WhatIsWrittenReadsBack) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') everyByte.push_back(static_cast<char>(b));
    }
    const Fields cases[] = {
        {"NAME", "NUMBER", "ADDRESS 1"},
        {"", "a", "", "", "b", ""},
        {" lead", "trail ", "  "},
        {"\"", "\"\"", ",", ",,"},
        {everyByte, "x"},
        Fields(10),
        {"only"},
    };
    for (const auto& fields : cases) EXPECT_EQ(ReadCommaText(WriteCommaText(fields)), fields);
}

}  // namespace
