#pragma once
// Reassembles what the PC sends into whole frames. Bytes arrive in arbitrary
// chunks; the reader keeps its state between them.
//
// The PC sends three forms: a one-byte reply (ACK or NAK), a short command
// (ESC, code) and a long command (DC2, N + 1, code, N data bytes, checksum).
// Any other byte where a frame should begin is garbage and skipped, so the
// reader finds the next frame after noise; a run of garbage is reported as
// one item when the next frame begins or the line goes quiet. A frame that
// stops arriving half way is dropped once the line has been quiet for
// kIncompleteFrameTimeout.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "tools/unitsim/UnitFrames.h"

namespace unitsim {

using SimClock = std::chrono::steady_clock;
using SimTime = SimClock::time_point;

struct PcFrame {
    enum class Kind {
        Ack,
        Nak,
        ShortCommand,
        LongCommand,
        Garbage,     // bytes skipped while looking for a frame
        Incomplete,  // the start of a frame that never finished
    };
    Kind kind = Kind::Garbage;
    Bytes bytes;               // everything received for this item
    std::uint8_t code = 0;     // command code (short and long commands)
    Bytes data;                // the N data bytes of a long command
    bool checksumOk = true;    // long commands: all bytes sum to 0 modulo 256
};

class PcFrameReader {
public:
    using Sink = std::function<void(const PcFrame&)>;

    static constexpr std::chrono::milliseconds kIncompleteFrameTimeout{500};

    // Feeds bytes received at `now`; each finished item goes to sink in order.
    void Feed(std::span<const std::uint8_t> bytes, SimTime now, const Sink& sink);

    // Drops a partial frame, and reports pending garbage, once the line has
    // been quiet for the time-out.
    void Expire(SimTime now, const Sink& sink);

    // When Expire has something to do; nothing while nothing is pending.
    std::optional<SimTime> Deadline() const;

private:
    enum class State { Lead, ShortCode, LongLength, LongBody };

    void Emit(PcFrame::Kind kind, const Sink& sink);
    void FlushGarbage(const Sink& sink);

    State state_ = State::Lead;
    Bytes partial_;
    Bytes garbage_;
    std::size_t bodyLeft_ = 0;  // code, data and checksum still to come
    SimTime lastByte_{};
};

}  // namespace unitsim
