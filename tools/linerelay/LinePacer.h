#pragma once
// The bytes of one direction of a serial line on their way: each is
// delivered one character time after the later of its arrival and the
// delivery of the byte before it, as a UART sends them one after the other,
// so they never come faster than the line's rate.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace linerelay {

using Clock = std::chrono::steady_clock;

// The time one character takes on the line (start bit, data bits, parity,
// stop bits), rounded up to whole nanoseconds.
constexpr std::chrono::nanoseconds CharacterTime(long baud, long bitsPerCharacter) {
    return std::chrono::nanoseconds{(bitsPerCharacter * 1'000'000'000L + baud - 1) / baud};
}

class LinePacer {
public:
    // Holds at most `capacity` bytes in flight.
    LinePacer(std::chrono::nanoseconds characterTime, std::size_t capacity);

    // Bytes that arrived at `now`; at most Room() of them.
    void Push(std::span<const std::uint8_t> bytes, Clock::time_point now);
    std::size_t Room() const { return capacity_ - bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }

    // The bytes whose delivery time has come by `now`, oldest first, at most
    // `limit`; they stay until Delivered.
    std::vector<std::uint8_t> Due(Clock::time_point now, std::size_t limit) const;
    // Takes the first `count` bytes off the line.
    void Delivered(std::size_t count);

    // When the oldest byte is due; nothing while none is on its way.
    std::optional<Clock::time_point> NextDue() const;

private:
    struct InFlight {
        std::uint8_t byte;
        Clock::time_point due;
    };
    std::chrono::nanoseconds characterTime_;
    std::size_t capacity_;
    std::deque<InFlight> bytes_;
    Clock::time_point lastDue_{};  // of the last byte pushed
};

}  // namespace linerelay
