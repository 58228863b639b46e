#include "app/files/CellText.h"

#include <gtest/gtest.h>

namespace {

// A settings value or a phone-book field loses its line breaks and NULs and
// nothing else: a TAB, the other control bytes and every byte from 0x7F up
// are what the user put there.
TEST(CellText, LineBreaksOnlyReplacesCrLfAndNul) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string expected = all;
    for (const unsigned char b : {'\0', '\n', '\r'}) expected[b] = ' ';
    EXPECT_EQ(CellText(all, CellBytes::LineBreaks), expected);

    std::string inPlace = all;
    MakeCellText(inPlace, CellBytes::LineBreaks);
    EXPECT_EQ(inPlace, expected);
}

}  // namespace
