#include <gtest/gtest.h>

#include "app/main/calls/CallTexts.h"

namespace {

TEST(DurationText, IsElapsedTime) {
    const struct {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},         // part seconds are dropped
        {65'000, "00:01:05"},
        {12 * 3600'000 + 1000, "12:00:01"},  // never a 12-hour form
        {86'399'000, "23:59:59"},
        {86'400'000, "24:00:00"},  // hours go past 23
        {100 * 3600'000LL + 59'000, "100:00:59"},
        {-65'000, "00:01:05"},     // a clock set back: the size counts
        {INT64_MIN, "2562047788015:12:55"},
    };
    for (const auto& c : cases) EXPECT_EQ(DurationText(c.milliseconds), c.text) << c.milliseconds;
}

TEST(CellText, ControlCharactersBecomeSpaces) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string cleaned = CellText(all);
    ASSERT_EQ(cleaned.size(), 256u);
    // The bytes that become spaces, written out: the C0 controls and DEL,
    // and the five bytes Windows-1252 leaves undefined; every other byte
    // (letters, the euro sign, NBSP) stays.
    std::string expected = std::string(32, ' ') + all.substr(32, 0x7F - 32) + " " + all.substr(0x80);
    for (const std::size_t undefined : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) expected[undefined] = ' ';
    EXPECT_EQ(cleaned, expected);
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"Ann\tSmith", "Ann Smith"},
        {"line\r\nbreak", "line  break"},
        {"\x80 5", "\x80 5"},
        {"caf\xe9\x9d", "caf\xe9 "},
    };
    for (const auto& c : cases) EXPECT_EQ(CellText(c.text), c.cell) << c.text;
}

}  // namespace
