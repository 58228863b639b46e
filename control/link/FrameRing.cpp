#include "control/link/FrameRing.h"

#include <unistd.h>

#include "control/serial/WriteRequestStore.h"

namespace {
constexpr long FALLBACK_PAGE_SIZE = 65536;  // the largest common page size, if sysconf fails
}  // namespace

std::size_t FrameRing::SlotsForThisSystem() {
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) page = FALLBACK_PAGE_SIZE;
    return WriteRequestStore::MostRecords(static_cast<std::size_t>(page));
}

// Slots are not cleared: BuildFrame writes every byte that is sent.
FrameRing::FrameRing(std::size_t slots)
    : frames_(new Frame[slots < 1 ? 1 : slots]), slots_(slots < 1 ? 1 : slots) {}

FrameRing::Frame& FrameRing::Next() {
    Frame& slot = frames_[next_];
    next_ = next_ + 1 == slots_ ? 0 : next_ + 1;
    return slot;
}
