#include <gtest/gtest.h>

#include "tools/linerelay/LinePacer.h"

namespace linerelay {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kChar = CharacterTime(4800, 10);
static_assert(kChar == 2'083'334ns, "10 bits at 4800 baud, rounded up");

TEST(LinePacer, EachByteComesOneCharacterAfterTheLaterOfItsArrivalAndTheByteBefore) {
    LinePacer pacer(kChar, 16);
    const Clock::time_point t0{1s};
    pacer.Push(Bytes{1, 2, 3}, t0);
    EXPECT_TRUE(pacer.Due(t0 + kChar - 1ns, 16).empty());
    EXPECT_EQ(pacer.Due(t0 + kChar, 16), Bytes{1});
    EXPECT_EQ(pacer.Due(t0 + 3 * kChar - 1ns, 16), (Bytes{1, 2}));
    EXPECT_EQ(pacer.Due(t0 + 3 * kChar, 2), (Bytes{1, 2})) << "at most the limit";

    // Only what was delivered leaves; a byte arriving meanwhile queues
    // behind the ones still on the line.
    pacer.Delivered(1);
    pacer.Push(Bytes{4}, t0 + kChar);
    EXPECT_EQ(pacer.NextDue(), t0 + 2 * kChar);
    EXPECT_EQ(pacer.Due(t0 + 10 * kChar, 16), (Bytes{2, 3, 4}));
    EXPECT_EQ(pacer.Due(t0 + 4 * kChar - 1ns, 16), (Bytes{2, 3}));
    pacer.Delivered(3);
    EXPECT_TRUE(pacer.Empty());
    EXPECT_FALSE(pacer.NextDue());

    // After a quiet line a byte takes one character from its arrival, not
    // from the last byte long ago: no burst makes up for the silence.
    pacer.Push(Bytes{5, 6}, t0 + 100 * kChar);
    EXPECT_EQ(pacer.NextDue(), t0 + 101 * kChar);
    EXPECT_EQ(pacer.Due(t0 + 101 * kChar, 16), Bytes{5});
}

TEST(LinePacer, TakesNoMoreThanItsRoom) {
    LinePacer pacer(kChar, 3);
    const Clock::time_point t0{1s};
    pacer.Push(Bytes{1, 2}, t0);
    EXPECT_EQ(pacer.Room(), 1u);
    pacer.Push(Bytes{3, 4, 5}, t0);
    EXPECT_EQ(pacer.Room(), 0u);
    EXPECT_EQ(pacer.Due(t0 + 1s, 16), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace linerelay
