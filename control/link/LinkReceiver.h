#pragma once
// The receive state machine of the device link: a pure function of its state,
// one received byte and the time it arrived, with all effects going through
// LinkOutput. It holds no lock, touches no port and reads no clock; CDeviceLink
// runs it under its link lock and hands in a monotonic time in milliseconds.
//
// The unit sends a frame's bytes back to back (a byte takes about 2 ms at
// 4800 baud), so a frame that goes silent half way is noise or a glitch: it is
// dropped after kFrameSilenceMs and the machine starts afresh, instead of
// reading the next frame's bytes as its rest. A dial or hang-up the unit
// never answers frees the link after kCommandWaitMs; the clock and a stored
// call, answered with their data, after kDataReplyWaitMs.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "control/link/LinkProtocol.h"

// How the unit answered a command that it answers with a plain ACK or NAK
// (dial, hang-up).
enum class CommandAnswer : std::uint8_t {
    Acknowledged = 0,
    Refused = 1,     // NAK
    Unanswered = 2,  // no answer within the wait, or a unit message came instead
};

// What the state machine does to the outside world.
class LinkOutput {
public:
    // Posts one device event with a copy of `length` bytes of data.
    // 0 when posted; LINK_OUT_OF_MEMORY when the event was lost.
    virtual int PostEvent(std::int32_t code, const void* data, std::uint32_t length) = 0;
    // Sends one reply byte (ACK or NAK) to the unit.
    virtual void SendReply(std::uint8_t reply) = 0;
    // The answer to the command begun by BeginCommand: told once per command,
    // for commands answered with ACK or NAK only.
    virtual void CommandAnswered(std::uint8_t code, CommandAnswer answer) {
        (void)code;
        (void)answer;
    }

protected:
    ~LinkOutput() = default;
};

class LinkReceiver {
public:
    static constexpr std::int64_t kFrameSilenceMs = 500;
    static constexpr std::int64_t kCommandWaitMs = 1'000;
    // A host whose thread is held up (a busy machine) may take the clock's
    // reply late: a short wait would drop it and leave the reply unanswered.
    static constexpr std::int64_t kDataReplyWaitMs = 10'000;

    // Bytes without a clock: no silence is ever seen between them.
    void Receive(std::uint8_t byte, LinkOutput& out);
    void Receive(const std::uint8_t* bytes, std::size_t count, LinkOutput& out) {
        for (std::size_t i = 0; i < count; ++i) Receive(bytes[i], out);
    }
    // Bytes that arrived at nowMs: the silence before them is judged first.
    void Receive(const std::uint8_t* bytes, std::size_t count, std::int64_t nowMs, LinkOutput& out);

    // Lets time pass without bytes: a frame silent for kFrameSilenceMs is
    // dropped, except a complete caller-ID message, which only waited for the
    // byte that triggers its decoding and is decoded and posted now; a
    // command unanswered for kCommandWaitMs frees the link. Returns the time
    // at which Elapse has something to do next, if any.
    std::optional<std::int64_t> Elapse(std::int64_t nowMs, LinkOutput& out);
    std::optional<std::int64_t> NextDeadline() const;

    // The part of sending a command that decides the wait: false (busy) unless
    // Idle; otherwise the command's code becomes the frame kind and the link
    // waits for the answer (AwaitData for CMD_NEXT_CALL and MSG_CALLER_ID,
    // AwaitReply for the rest). nowMs starts the command's wait.
    bool BeginCommand(std::uint8_t code, std::int64_t nowMs = 0);
    // Gives up a wait begun by BeginCommand whose frame could not be queued.
    void AbandonCommand();

    LinkState State() const { return state_; }
    std::uint8_t FrameKind() const { return frameKind_; }
    std::size_t ReceiveCount() const { return receiveCount_; }
    // Partial frames dropped after silence since construction.
    std::uint32_t DroppedFrames() const { return droppedFrames_; }

private:
    void BeginFrame(std::uint8_t lead);
    void BeginNotice();
    void BeginStoredCall(std::uint8_t lead);
    void EnterData();
    void Store(std::uint8_t byte);
    void AddToChecksum(std::uint8_t byte) { checksum_ = static_cast<std::uint8_t>(checksum_ + byte); }
    void Reply(bool ok, LinkOutput& out) const { out.SendReply(ok ? LINK_ACK : LINK_NAK); }
    // Idle, or back to the stored call that a notice came in front of.
    void FinishFrame();
    bool InsideFrame() const;
    bool AwaitingCommand() const;
    // Tells the pending command's answer, once.
    void Answer(CommandAnswer answer, LinkOutput& out);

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
    // A stored call was asked for and a notice (with its caller-ID data) came
    // first: once that is done, the link goes on waiting for the stored call.
    bool resumeStoredCall_ = false;
    // Stored calls asked for whose wait ran out: the unit may still send them
    // (it has handed them out and deleted them), so a stored-call frame led by
    // DC4 is taken in Idle while any is owed.
    std::uint32_t owedStoredCalls_ = 0;
    // The command whose ACK or NAK is still to be told to the host.
    std::optional<std::uint8_t> unansweredCommand_;
    // The command awaited is answered with ACK or NAK (the short wait).
    bool answeredByAck_ = false;
    std::optional<std::int64_t> lastByteMs_;  // when the last byte (or command) came
    std::uint32_t droppedFrames_ = 0;
    std::uint8_t buffer_[LINK_RECEIVE_BUFFER_SIZE] = {};
};
