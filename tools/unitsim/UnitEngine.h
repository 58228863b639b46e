#pragma once
// The emulated caller-ID unit: answers the PC's commands, plays the commands
// of its operator (ring, offhook, dial, ...) as frames on the wire, and logs
// every frame it sends and receives.
//
// The engine does no I/O and reads no clock of its own: the caller feeds it
// the PC's bytes and the current time, and collects what it sends through a
// hook, so tests drive it in-process without sleeps.
//
// Every frame the unit sends on its own initiative, and every answer that is
// a frame, waits for the PC's ACK or NAK at most kReplyWait; the next
// operator command runs only when those replies are in (or given up on).
//
// After `delay-stored MS` the answer to a request for a kept call is held for
// MS ms while operator commands go on; it goes out once it is due, no reply
// is awaited and no sequence (a ring's three parts) is half sent.
//
// The line: a call that rang keeps ringing until the handset goes off hook,
// the unit takes the line or kRingingLasts pass. A dial command takes the
// line kLineTakeDelay after its ACK (the unit's relay closing), reported by a
// status frame with STATUS_LINE_HELD; a hang-up command releases it, and a
// call that was ringing when the line was taken is then gone. Nothing of the
// ringing goes on the wire; the log says what happens.

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/unitsim/CallSetupMessage.h"
#include "tools/unitsim/PcFrameReader.h"
#include "tools/unitsim/SimCommand.h"

namespace unitsim {

class UnitEngine {
public:
    static constexpr std::chrono::milliseconds kReplyWait{1000};
    static constexpr std::chrono::milliseconds kRingingLasts{30000};
    static constexpr std::chrono::milliseconds kLineTakeDelay{100};

    struct Hooks {
        // Bytes to the PC, one frame (or one reply byte) per call.
        std::function<void(std::span<const std::uint8_t>)> send;
        // One log line, without line end.
        std::function<void(std::string_view)> log;
        // The wall clock's local date and time, for caller-ID messages.
        std::function<LocalDateTime()> localTime;
        // Called when the PC let a reply wait run out; the emulator's main
        // uses it to discard what the PC left unread. Optional.
        std::function<void()> replyMissing;
    };

    enum class Outcome { Done, Error, Quit };
    struct RunResult {
        Outcome outcome = Outcome::Done;
        std::string error;  // the text of an Error
    };

    explicit UnitEngine(Hooks hooks);

    // Parses and runs one command line. Its frames go out at once or, while
    // earlier ones still wait for replies, as soon as those are in.
    RunResult Run(std::string_view line, SimTime now);
    void Execute(const SimCommand& command, SimTime now);

    // Bytes from the PC, in whatever chunks they came.
    void Receive(std::span<const std::uint8_t> bytes, SimTime now);

    // Lets time pass: gives up on late replies, ends sleeps, sends what waits.
    void Advance(SimTime now);

    // True while frames wait to be sent, replies are awaited or a sleep runs:
    // the next operator command should wait until Busy() is false. A held
    // answer to the PC does not make the engine busy.
    bool Busy() const;

    // The next time at which Advance has something to do.
    std::optional<SimTime> NextDeadline() const;

    std::size_t StoredCalls() const { return stored_.size(); }
    std::size_t HeldAnswers() const { return held_.size(); }

    // The call that rings now ("0123 ANNA", "withheld"), if any.
    std::optional<std::string> RingingCall() const;
    // True once the unit has taken the line, until a hang-up command.
    bool LineHeld() const { return lineHeld_; }

private:
    struct Step {
        Bytes bytes;           // empty for a pure pause
        std::string meaning;
        bool awaitReply = true;
        std::chrono::milliseconds pause{0};
        bool continuation = false;  // a later part of a sequence: nothing may go between
        std::function<void(SimTime)> onSent;  // what sending it changes in the unit
    };
    struct HeldAnswer {
        SimTime due;
        Bytes bytes;
        std::string meaning;
        std::function<void(SimTime)> onSent;
        bool takesLine = false;  // the status frame of a pending line take
    };
    struct AwaitedReply {
        SimTime deadline;
        std::string meaning;  // of the frame that wants the reply
    };

    void OnPcFrame(const PcFrame& frame, SimTime now);
    void OnLongCommand(const PcFrame& frame, SimTime now);
    void OnShortCommand(const PcFrame& frame, SimTime now);
    void OnReply(const PcFrame& frame);

    // Sends at once; with awaitReply the reply wait starts now.
    void Transmit(const Bytes& bytes, const std::string& meaning, bool awaitReply, SimTime now);
    void Queue(Bytes bytes, std::string meaning, bool awaitReply = true, bool continuation = false,
               std::function<void(SimTime)> onSent = {});
    void Pump(SimTime now);
    // Sends the oldest held answer when it is due and may go now.
    bool SendHeldAnswer(SimTime now);
    void ExpireReplies(SimTime now);
    void ExpireRinging(SimTime now);
    void StopRinging(std::string_view why);
    void TakeLine(SimTime now);
    void ReleaseLine();

    void LogPc(std::span<const std::uint8_t> bytes, std::string_view meaning);
    void LogUnit(std::span<const std::uint8_t> bytes, std::string_view meaning);
    void Note(std::string_view text);

    struct Counts { std::uint8_t incoming, outgoing, lost; };
    Counts CurrentCounts() const;

    Hooks hooks_;
    PcFrameReader reader_;
    std::deque<Step> steps_;
    std::deque<AwaitedReply> awaited_;
    std::optional<SimTime> sleepUntil_;
    struct StoredCall {
        Bytes message;  // a complete caller-ID message
        std::string description;
    };
    std::deque<StoredCall> stored_;  // oldest first; each is handed out once
    std::optional<Counts> counts_;
    std::chrono::milliseconds storedDelay_{0};
    std::deque<HeldAnswer> held_;  // in the order the requests came
    struct Ringing {
        std::string caller;
        SimTime until;
    };
    std::optional<Ringing> ringing_;
    bool lineHeld_ = false;
    std::string callOnHeldLine_;  // the call that rang when the unit took the line
};

}  // namespace unitsim
