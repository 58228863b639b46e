#pragma once
// Storage for the one-byte ACK and NAK replies to the unit.
//
// The serial port queues a write by address, so every reply needs a byte of
// its own that stays unchanged until the writer has sent it. The replies
// take turns through a ring; a slot comes round again only after every other
// slot has been used. A queued request stays in the port's bounded
// write-request store until its byte is written, so at most as many replies
// can be outstanding as that store holds records. The store is at most four
// pages, and no request record is smaller than 16 bytes (a data pointer and
// a length on a 64-bit system), so a ring of 4 * page size / 16 + 1 slots
// (1025 bytes with 4 KiB pages) is never reused while its byte is queued.
//
// Used only from the reader thread (inside OnPortData), so it needs no lock.

#include <cstddef>
#include <cstdint>
#include <memory>

class ReplyRing {
public:
    explicit ReplyRing(std::size_t slots = SlotsForThisSystem());

    // Stores the reply in the next slot and returns its address.
    const std::uint8_t* Put(std::uint8_t reply);

    std::size_t Slots() const { return slots_; }
    static std::size_t SlotsForThisSystem();

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t slots_;
    std::size_t next_ = 0;
};
