#include <gtest/gtest.h>

#include "app/main/CallDuration.h"
#include "app/main/LineText.h"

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
    for (int b = 0; b < 256; ++b) {
        const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(cleaned[static_cast<std::size_t>(b)], control ? ' ' : static_cast<char>(b)) << "byte " << b;
    }
}

}  // namespace
