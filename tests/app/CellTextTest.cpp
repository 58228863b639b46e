#include "app/files/CellText.h"

#include <gtest/gtest.h>

namespace {

// Each kind of cell loses exactly its bytes, each to a space, and keeps
// every other byte: a settings value or a phone-book field keeps its TABs,
// a tab-separated cell keeps the other control bytes, and bytes from 0x80
// up stay unless Windows-1252 leaves them undefined.
TEST(CellText, EachKindReplacesExactlyItsBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string controls;
    for (int b = 0; b < 0x20; ++b) controls += static_cast<char>(b);
    controls += "\x7F\x81\x8D\x8F\x90\x9D";
    const struct {
        CellBytes kind;
        std::string replaced;
    } cases[] = {
        {CellBytes::Controls, controls},
        {CellBytes::Separators, std::string("\0\t\n\r", 4)},
        {CellBytes::LineBreaks, std::string("\0\n\r", 3)},
    };
    for (const auto& c : cases) {
        std::string expected = all;
        for (const char b : c.replaced) expected[static_cast<unsigned char>(b)] = ' ';
        EXPECT_EQ(CellText(all, c.kind), expected) << static_cast<int>(c.kind);

        std::string inPlace = all;
        MakeCellText(inPlace, c.kind);
        EXPECT_EQ(inPlace, expected) << static_cast<int>(c.kind);
        const CellByteMap& map = CellByteMapOf(c.kind);
        EXPECT_EQ(std::string(map.begin(), map.end()), expected) << static_cast<int>(c.kind);
    }
}

}  // namespace
