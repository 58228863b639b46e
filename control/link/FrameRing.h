#pragma once
// Storage for the command frames sent to the unit.
//
// The serial port queues a write by address, so a frame must stay unchanged
// until the writer has sent it. The wait for a command's answer can end
// before that (a message frame or notice from the unit ends it too), and the
// next command may then be built while the previous frame is still queued.
// So every frame is built in a slot of its own. The slots take turns through
// a ring; a slot comes round again only after every other slot has been
// used. A queued request stays in the port's bounded write-request store
// until it is written, so no more requests than the store holds records can
// be queued at once, and a ring with that many slots is never reused while
// its frame is queued.
//
// Used only from the owner's thread (SendCommand), so it needs no lock.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "control/link/LinkProtocol.h"

class FrameRing {
public:
    using Frame = std::uint8_t[LINK_TRANSMIT_BUFFER_SIZE];

    explicit FrameRing(std::size_t slots = SlotsForThisSystem());

    // The next slot, to build a frame in.
    Frame& Next();

    std::size_t Slots() const { return slots_; }
    // The most records the write-request store holds with this system's page size.
    static std::size_t SlotsForThisSystem();

private:
    std::unique_ptr<Frame[]> frames_;
    std::size_t slots_;
    std::size_t next_ = 0;
};
