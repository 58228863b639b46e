/*
 * Queues bytes with the time each may leave. Callers ask Due for what is ready, write it, and
 * report with Delivered how much went out, so bytes a receiver refused stay queued in order.
 */
#include "tools/linerelay/LinePacer.h"

#include <algorithm>

namespace linerelay {

LinePacer::LinePacer(std::chrono::nanoseconds characterTime, std::size_t capacity)
    : characterTime_(characterTime), capacity_(capacity) {}

void LinePacer::Push(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    // Bytes beyond Room() are dropped. At 2083334 ns a character, three bytes pushed together at t
    // are due at about t+2.08, t+4.17 and t+6.25 ms.
    for (const std::uint8_t byte : bytes.first(std::min(bytes.size(), Room()))) {
        lastDue_ = std::max(lastDue_, now) + characterTime_;
        bytes_.push_back({byte, lastDue_});
    }
}

std::vector<std::uint8_t> LinePacer::Due(Clock::time_point now, std::size_t limit) const {
    std::vector<std::uint8_t> due;
    for (const InFlight& b : bytes_) {
        if (b.due > now || due.size() == limit) break;
        due.push_back(b.byte);
    }
    return due;
}

void LinePacer::Delivered(std::size_t count) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes_.size())));
}

std::optional<Clock::time_point> LinePacer::NextDue() const {
    if (bytes_.empty()) return std::nullopt;
    return bytes_.front().due;
}

}  // namespace linerelay
