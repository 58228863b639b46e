/*
 * Hands each ACK or NAK its own byte in a ring sized from the page size, so a queued one-byte
 * write keeps its address until sent.
 */
#include "control/link/ReplyRing.h"

#include <unistd.h>

namespace {
constexpr std::size_t MAX_STORE_PAGES = 4;
constexpr std::size_t MIN_REQUEST_BYTES = 16;
constexpr long FALLBACK_PAGE_SIZE = 65536;  // the largest common page size, if sysconf fails
}  // namespace

std::size_t ReplyRing::SlotsForThisSystem() {
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) page = FALLBACK_PAGE_SIZE;
    return MAX_STORE_PAGES * static_cast<std::size_t>(page) / MIN_REQUEST_BYTES + 1;
}

ReplyRing::ReplyRing(std::size_t slots)
    : bytes_(new std::uint8_t[slots < 1 ? 1 : slots]()), slots_(slots < 1 ? 1 : slots) {}

const std::uint8_t* ReplyRing::Put(std::uint8_t reply) {
    std::uint8_t* slot = &bytes_[next_];
    *slot = reply;
    // With 1025 slots, the Put into slot 1024 wraps the next one to 0; a one-slot ring reuses slot
    // 0 on every Put.
    next_ = next_ + 1 == slots_ ? 0 : next_ + 1;
    return slot;
}
