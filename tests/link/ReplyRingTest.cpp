#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "control/link/ReplyRing.h"

namespace {

// Every reply gets its own byte until the ring comes round, and a byte handed
// out keeps its value while fewer replies than the ring's slots follow it.
TEST(ReplyRing, SlotsAreNotReusedBeforeTheRingComesRound) {
    ReplyRing ring(5);
    std::set<const std::uint8_t*> seen;
    const std::uint8_t* first = ring.Put(0x06);
    seen.insert(first);
    for (int i = 0; i < 4; ++i) seen.insert(ring.Put(0x15));
    EXPECT_EQ(seen.size(), 5U);
    EXPECT_EQ(*first, 0x06);
    EXPECT_EQ(ring.Put(0x15), first);
}

TEST(ReplyRing, HoldsMoreSlotsThanTheWriteStoreHasRequests) {
    // Four pages of 16-byte requests at the least: the store's upper bound.
    const long page = sysconf(_SC_PAGESIZE);
    EXPECT_GT(ReplyRing::SlotsForThisSystem(), static_cast<std::size_t>(4 * page / 16));
}

}  // namespace
