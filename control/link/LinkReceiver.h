#pragma once
// The receive state machine of the device link: a pure function of its state
// and one received byte, with all effects going through LinkOutput. It holds
// no lock and touches no port; CDeviceLink runs it under its link lock.

#include <cstddef>
#include <cstdint>

#include "control/link/LinkProtocol.h"

// What the state machine does to the outside world.
class LinkOutput {
public:
    // Posts one device event with a copy of `length` bytes of data.
    // 0 when posted; LINK_OUT_OF_MEMORY when the event was lost.
    virtual int PostEvent(std::int32_t code, const void* data, std::uint32_t length) = 0;
    // Sends one reply byte (ACK or NAK) to the unit.
    virtual void SendReply(std::uint8_t reply) = 0;

protected:
    ~LinkOutput() = default;
};

class LinkReceiver {
public:
    void Receive(std::uint8_t byte, LinkOutput& out);
    void Receive(const std::uint8_t* bytes, std::size_t count, LinkOutput& out) {
        for (std::size_t i = 0; i < count; ++i) Receive(bytes[i], out);
    }

    // The part of sending a command that decides the wait: false (busy) unless
    // Idle; otherwise the command's code becomes the frame kind and the link
    // waits for the answer (AwaitData for CMD_NEXT_CALL and MSG_CALLER_ID,
    // AwaitReply for the rest).
    bool BeginCommand(std::uint8_t code);
    // Gives up a wait begun by BeginCommand whose frame could not be queued.
    void AbandonCommand();

    LinkState State() const { return state_; }
    std::uint8_t FrameKind() const { return frameKind_; }
    std::size_t ReceiveCount() const { return receiveCount_; }

private:
    void BeginFrame(std::uint8_t lead);
    void BeginNotice();
    void EnterData();
    void Store(std::uint8_t byte);
    void AddToChecksum(std::uint8_t byte) { checksum_ = static_cast<std::uint8_t>(checksum_ + byte); }
    void Reply(bool ok, LinkOutput& out) const { out.SendReply(ok ? LINK_ACK : LINK_NAK); }

    int ActOnFrame(LinkOutput& out);
    int HandleUnitCode(LinkOutput& out);
    int ReportStatus(LinkOutput& out) const;
    int ReportCounters(LinkOutput& out) const;
    int DecodeAndReport(std::int32_t kind, LinkOutput& out) const;

    LinkState state_ = LinkState::Idle;
    std::uint8_t frameKind_ = 0;
    std::uint8_t messageCode_ = 0;
    std::uint8_t checksum_ = 0;
    bool checksumError_ = false;
    std::uint32_t remaining_ = 0;
    std::size_t receiveCount_ = 0;
    std::uint8_t buffer_[LINK_RECEIVE_BUFFER_SIZE] = {};
};
