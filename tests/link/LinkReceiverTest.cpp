/*
 * Drives LinkReceiver with byte streams built by the Frames.h helpers. A RecordingOutput checks
 * the ordered log of events, replies and call records, and the test also checks the receiver's
 * state at the end. Table cases go through RunCase, which feeds optional earlier bytes, clears the
 * log, may start a command and then feeds the input. Timed cases go through RunTimedCase, which
 * stamps each chunk with a millisecond time and then runs the clock on with Elapse. Separate tests
 * cover refused and abandoned commands, failed posts and the answer reported for each command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "control/link/LinkReceiver.h"
#include "tests/link/Frames.h"
#include "tests/link/RecordingOutput.h"

namespace {

using Log = std::vector<std::string>;

// Summed makes the bytes add to 0 modulo 256, and the increment makes them add to 1. The receiver
// therefore sees a checksum error while every other byte is unchanged.
Bytes BadSum(Bytes bytes) {
    bytes = Summed(bytes);
    bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);
    return bytes;
}

// A unit message frame: lead, length (code + data), code, data, checksum.
Bytes Message(std::uint8_t lead, std::uint8_t code, const Bytes& data) {
    // The length byte counts the code byte plus the data. For example, Status(0x30, 0xFF) gives 05
    // 06 C0 30 00 00 00 FF, which sum to 506, that is 250 modulo 256, so the checksum is 0x06.
    // These are the same bytes as the hand-written first case below.
    return Summed(Bytes{lead, static_cast<std::uint8_t>(data.size() + 1), code} + data);
}

// The word is laid out low byte first, then the digit byte. The cases expect word bit n to come
// out as event n+1, so 0x30 (bits 4 and 5) gives ev5 and ev6, and 1U << 26 gives ev27.
Bytes Status(std::uint32_t word, std::uint8_t digit) {
    return Message(0x05, 0xC0,
                   {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                    static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24), digit});
}

// The call set-up message with time 14-05 15-MAR and number 12, without checksum.
const Bytes kCallerId = {0x80, 0x0E, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x02, '1', '2'};
// This two-byte notice has no length or checksum. The cases expect it to be ACKed at once and to
// make the receiver wait for a call set-up message led by 0x80.
const Bytes kCallerIdNotice = {0x1B, 0xD1};

// A clock reply whose data bytes 8, 9 and 10 hold the counts 2, 1, 0.
const Bytes kClockReply = Summed({0x14, 0x0B, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x22, 0x03, 0x0F, 2, 1, 0});

// One table row. `before` comes last so that most rows can leave it out with its default.
struct Case {
    const char* what;
    std::optional<std::uint8_t> command;  // sent before the input, from Idle
    Bytes input;
    Log expected;
    LinkState end;
    Bytes before = {};  // fed before the command
};

void RunCase(const Case& c) {
    SCOPED_TRACE(c.what);
    LinkReceiver receiver;
    RecordingOutput out;
    // Feeding `before` and then clearing the log leaves the receiver in the state those bytes
    // produced, while only what the input causes is checked. With an empty `before`, Receive gets
    // zero bytes.
    receiver.Receive(c.before.data(), c.before.size(), out);
    out.log.clear();
    // ASSERT_TRUE returns from RunCase if the command is refused, so no input reaches a receiver
    // in a state the row did not expect.
    if (c.command) {
        ASSERT_TRUE(receiver.BeginCommand(*c.command));
    }
    receiver.Receive(c.input.data(), c.input.size(), out);
    EXPECT_EQ(out.log, c.expected);
    EXPECT_EQ(receiver.State(), c.end);
}

// In these Idle rows, a frame whose checksum fails is still acted on before the NAK. Length bytes
// 0 and 1 both carry exactly one data byte. Caller-ID data are posted only on the byte after the
// message, which is why many rows end with an extra 0x00.
TEST(LinkReceiver, UnitMessagesFromIdle) {
    const std::vector<Case> cases = {
        {"status frame: events in ascending order, no digit, ACK",
         {}, {0x05, 0x06, 0xC0, 0x30, 0x00, 0x00, 0x00, 0xFF, 0x06}, {"ev5", "ev6", "ACK"}, LinkState::Idle},
        {"digit code 0 is D", {}, Status(0, 0), {"digit:D", "ACK"}, LinkState::Idle},
        {"digit code 10 is 0", {}, Status(0, 10), {"digit:0", "ACK"}, LinkState::Idle},
        {"digit code 11 is ;", {}, Status(0, 11), {"digit:;", "ACK"}, LinkState::Idle},
        {"digit code 9 is 9", {}, Status(0, 9), {"digit:9", "ACK"}, LinkState::Idle},
        {"digit code 16 is @", {}, Status(0, 16), {"digit:@", "ACK"}, LinkState::Idle},
        {"status bits and a digit", {}, Status(1U << 26, 3), {"ev27", "digit:3", "ACK"}, LinkState::Idle},
        {"bit 28 is the last reported", {}, Status(0xF0000001, 0xFF), {"ev1", "ev29", "ACK"}, LinkState::Idle},
        {"frame led by DC2", {}, Message(0x12, 0xC0, {0x02, 0, 0, 0, 0xFF}), {"ev2", "ACK"}, LinkState::Idle},
        {"length byte 1 still carries one data byte",
         {}, Summed({0x05, 0x01, 0xC0, 0x01}) + Status(0x30, 0xFF), {"ev1", "ACK", "ev5", "ev6", "ACK"},
         LinkState::Idle},
        {"length byte 0 is read like 1",
         {}, Summed({0x05, 0x00, 0xC0, 0x02}) + Status(0x10, 0xFF), {"ev2", "ACK", "ev5", "ACK"},
         LinkState::Idle},
        {"short status payload: bits of the bytes received, no digit",
         {}, Message(0x05, 0xC0, {0x10, 0x00}), {"ev5", "ACK"}, LinkState::Idle},
        {"long status payload is read no further than needed",
         {}, Message(0x05, 0xC0, Bytes{0x01, 0, 0, 0, 0xFF} + Bytes(200, 0xEE)), {"ev1", "ACK"}, LinkState::Idle},
        {"checksum error: acted on, answered with NAK",
         {}, BadSum({0x05, 0x06, 0xC0, 0x10, 0, 0, 0, 0xFF}), {"ev5", "NAK"}, LinkState::Idle},
        {"unknown code in a message frame: NAK", {}, Message(0x05, 0x77, {0x00}), {"NAK"}, LinkState::Idle},
        {"unknown code in a notice: ACK only", {}, {0x1B, 0x77}, {"ACK"}, LinkState::Idle},
        {"status notice carries no payload: ACK only", {}, {0x1B, 0xC0}, {"ACK"}, LinkState::Idle},
        {"noise in Idle is ignored", {}, {0x00, 0x06, 0x15, 0x14, 0xFF, 0x80}, {}, LinkState::Idle},
        {"message frame 0xD1 is acknowledged and collects nothing",
         {}, Message(0x05, 0xD1, {0x00}) + Summed(kCallerId) + Bytes{0x00}, {"ACK"}, LinkState::Idle},
        {"ESC 0xD1 then ESC: NAK for the data that never came, a new notice begins",
         {}, {0x1B, 0xD1, 0x1B}, {"ACK", "NAK"}, LinkState::Code},
        {"after a caller-ID notice only a call set-up message starts the data",
         {}, kCallerIdNotice + Bytes{0x04, 0x02, 0x00} + Summed(kCallerId) + Bytes{0x00},
         {"ACK", "ACK", "call:2:12", "ACK"}, LinkState::Idle},
        {"caller-ID message: nothing until complete, then one ACK",
         {}, kCallerIdNotice + Summed(kCallerId), {"ACK", "ACK"}, LinkState::DecodePending},
        {"caller-ID record is posted on the next byte, with a second ACK",
         {}, kCallerIdNotice + Summed(kCallerId) + Bytes{0x42}, {"ACK", "ACK", "call:2:12", "ACK"},
         LinkState::Idle},
        {"DC2 is ignored while waiting for caller-ID data",
         {}, kCallerIdNotice + Bytes{0x12, 0x12} + Summed(kCallerId) + Bytes{0x00},
         {"ACK", "ACK", "call:2:12", "ACK"}, LinkState::Idle},
        {"caller-ID message with a bad checksum: NAK twice, still decoded",
         {}, kCallerIdNotice + BadSum(kCallerId) + Bytes{0x00}, {"ACK", "NAK", "call:2:12", "NAK"},
         LinkState::Idle},
        {"caller-ID message of length 0", {}, kCallerIdNotice + Summed({0x80, 0x00}) + Bytes{0x00},
         {"ACK", "ACK", "call:2:", "ACK"}, LinkState::Idle},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST(LinkReceiver, AnswersToCommands) {
    // A stored call arrives as lead 0x01, a length of 16 (the size of kCallerId), then the whole
    // call set-up message including its own 0x80 lead, all under one checksum.
    const Bytes storedCall = Summed(Bytes{0x01, static_cast<std::uint8_t>(kCallerId.size())} + kCallerId);
    // An ACK ends the wait for a clock reply, so a DC4 reply after it is ignored, while a NAK
    // keeps AwaitReply. An unknown notice ends the clock's wait but not the wait for a stored
    // call.
    const std::vector<Case> cases = {
        {"clock reply posts the counts", CMD_CLOCK, kClockReply, {"counts:2,1,0", "ACK"}, LinkState::Idle},
        {"clock reply data start at the buffer's beginning after an earlier frame", CMD_CLOCK, kClockReply,
         {"counts:2,1,0", "ACK"}, LinkState::Idle, Message(0x05, 0xC0, Bytes(40, 0x00))},
        {"ACK ends the wait; a DC4 reply after it is ignored", CMD_CLOCK, Bytes{0x06} + kClockReply, {},
         LinkState::Idle},
        {"NAK leaves the link waiting", CMD_CLOCK, {0x15}, {}, LinkState::AwaitReply},
        {"clock reply too short for the counts: nothing posted, NAK", CMD_CLOCK,
         Summed({0x14, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1}), {"NAK"}, LinkState::Idle},
        {"clock reply of length 0", CMD_CLOCK, Summed({0x14, 0x00}), {"NAK"}, LinkState::Idle},
        {"ENQ frame while waiting: summed from its own lead byte, ACK", CMD_CLOCK, Status(0x30, 0xFF),
         {"ev5", "ev6", "ACK"}, LinkState::Idle},
        {"notice while waiting ends the wait", CMD_CLOCK, {0x1B, 0x77}, {"ACK"}, LinkState::Idle},
        {"ACK to dial", CMD_DIAL, {0x06}, {}, LinkState::Idle},
        {"DC4 to hang-up ends the wait at its length byte", CMD_HANGUP, {0x14, 0x02}, {}, LinkState::Idle},
        {"stored call: record of kind 1, lead byte not stored", CMD_NEXT_CALL, storedCall, {"call:1:12", "ACK"},
         LinkState::Idle},
        {"stored call with a bad checksum", CMD_NEXT_CALL,
         BadSum(Bytes{0x01, static_cast<std::uint8_t>(kCallerId.size())} + kCallerId), {"call:1:12", "NAK"},
         LinkState::Idle},
        {"ESC while waiting for a stored call begins a notice", CMD_NEXT_CALL, {0x1B}, {}, LinkState::Code},
        {"a ring while waiting for a stored call: the live call, then the stored call", CMD_NEXT_CALL,
         kCallerIdNotice + Summed(kCallerId) + Bytes{0x00} + storedCall,
         {"ACK", "ACK", "call:2:12", "ACK", "call:1:12", "ACK"}, LinkState::Idle},
        {"another notice while waiting for a stored call keeps the wait", CMD_NEXT_CALL,
         Bytes{0x1B, 0x77}, {"ACK"}, LinkState::AwaitData},
    };
    for (const Case& c : cases) RunCase(c);
}

// After the NAK the receiver still awaits the clock reply, so the dial is refused and FrameKind
// still reports the clock. The ACK then frees the link for the dial.
TEST(LinkReceiver, CommandRefusedWhileWaiting) {
    LinkReceiver receiver;
    RecordingOutput out;
    ASSERT_TRUE(receiver.BeginCommand(CMD_CLOCK));
    const Bytes nak = {0x15};
    receiver.Receive(nak.data(), nak.size(), out);
    EXPECT_FALSE(receiver.BeginCommand(CMD_DIAL));
    EXPECT_EQ(receiver.FrameKind(), CMD_CLOCK);
    EXPECT_TRUE(out.log.empty());  // nothing resent, nothing answered

    const Bytes ack = {0x06};
    receiver.Receive(ack.data(), ack.size(), out);
    EXPECT_TRUE(receiver.BeginCommand(CMD_DIAL));
}

// With every post failing, each undelivered post is answered with NAK instead of ACK. The status
// frame gives lost5 then NAK, the caller-ID notice and message are ACKed as usual, and the call
// record's lost post is followed by a NAK.
TEST(LinkReceiver, LostEventIsAnsweredWithNak) {
    LinkReceiver receiver;
    RecordingOutput out;
    out.failPosts = true;
    const Bytes input = Status(0x10, 0xFF) + kCallerIdNotice + Summed(kCallerId) + Bytes{0x00};
    receiver.Receive(input.data(), input.size(), out);
    EXPECT_EQ(out.log, (Log{"lost5", "NAK", "ACK", "ACK", "lost30", "NAK"}));
}

TEST(LinkReceiver, AbandonedCommandReturnsToIdle) {
    LinkReceiver receiver;
    ASSERT_TRUE(receiver.BeginCommand(CMD_NEXT_CALL));
    EXPECT_EQ(receiver.State(), LinkState::AwaitData);
    // No input is needed: abandoning moves the receiver from AwaitData straight back to Idle.
    receiver.AbandonCommand();
    EXPECT_EQ(receiver.State(), LinkState::Idle);
}

TEST(LinkReceiver, CallerIdRecordHoldsTheDecodedTexts) {
    LinkReceiver receiver;
    RecordingOutput out;
    const Bytes input = kCallerIdNotice + Summed(kCallerId) + Bytes{0x00};
    receiver.Receive(input.data(), input.size(), out);
    ASSERT_EQ(out.records.size(), 1U);
    // The log shows only the kind and number, so the decoded time text is checked here on the kept
    // record.
    EXPECT_STREQ(out.records[0].Time(), "14-05 15-MAR");
    EXPECT_EQ(out.records[0].Kind(), RECORD_KIND_LIVE);
}

// Bytes as they arrive on a line, chunk by chunk, each at its time in
// milliseconds; `until` lets the time run on after the last chunk.
struct TimedCase {
    const char* what;
    std::optional<std::uint8_t> command;  // sent at time 0
    std::vector<std::pair<std::int64_t, Bytes>> chunks;
    std::int64_t until;
    Log expected;
    LinkState end;
    // The expected DroppedFrames count: partial or stray frames that the receiver gave up on.
    std::uint32_t dropped = 0;
};

void RunTimedCase(const TimedCase& c) {
    SCOPED_TRACE(c.what);
    LinkReceiver receiver;
    RecordingOutput out;
    if (c.command) {
        // Commands start at time 0, so chunk times and `until` are measured from the command.
        ASSERT_TRUE(receiver.BeginCommand(*c.command, 0));
    }
    for (const auto& [at, bytes] : c.chunks) receiver.Receive(bytes.data(), bytes.size(), at, out);
    // Elapse runs after the last chunk so that outcomes driven by time, such as an expired command
    // wait or a call raised after silence, reach the log.
    receiver.Elapse(c.until, out);
    EXPECT_EQ(out.log, c.expected);
    EXPECT_EQ(receiver.State(), c.end);
    EXPECT_EQ(receiver.DroppedFrames(), c.dropped);
}

// A glitch on the line, then silence, then a complete incoming call: the call
// is never lost and no call without a number appears.
TEST(LinkReceiver, FindsItsFeetAfterStrayBytes) {
    // In each row a full call follows the glitch a second later. The broken frame must count as
    // one dropped frame and the call must decode normally. Rows whose glitch began with an ACKed
    // caller-ID notice expect one extra leading ACK.
    const Bytes call = kCallerIdNotice + Summed(kCallerId) + Bytes{0x00};
    const Log callLog = {"ACK", "ACK", "call:2:12", "ACK"};
    const Log ackThenCall = {"ACK", "ACK", "ACK", "call:2:12", "ACK"};
    // The rows show that a 300 ms gap inside a frame is tolerated, while 600 ms of silence drops a
    // partial frame. In the last row the length byte 0x1B (27) covers the code plus 26 data bytes:
    // 5 given plus 21 zeros.
    const std::vector<TimedCase> cases = {
        {"lone ESC", {}, {{0, {0x1B}}, {1000, call}}, 1000, callLog, LinkState::Idle, 1},
        {"lone ENQ", {}, {{0, {0x05}}, {1000, call}}, 1000, callLog, LinkState::Idle, 1},
        {"lone DC2", {}, {{0, {0x12}}, {1000, call}}, 1000, callLog, LinkState::Idle, 1},
        {"DC4 DC2 ESC", {}, {{0, {0x14, 0x12, 0x1B}}, {1000, call}}, 1000, callLog, LinkState::Idle, 1},
        {"a caller-ID notice whose data never came", {}, {{0, kCallerIdNotice}, {1000, call}}, 1000,
         ackThenCall, LinkState::Idle, 1},
        {"a caller-ID message cut short", {}, {{0, kCallerIdNotice + Bytes{0x80, 0x0E, 0x01}}, {1000, call}}, 1000,
         ackThenCall, LinkState::Idle, 1},
        {"a status frame cut short", {}, {{0, {0x05, 0x06, 0xC0, 0x10}}, {600, call}}, 600, callLog,
         LinkState::Idle, 1},
        {"bytes of one frame a little apart are still one frame", {},
         {{0, {0x05, 0x06, 0xC0}}, {300, {0x30, 0x00, 0x00}}, {600, {0x00, 0xFF, 0x06}}}, 700,
         {"ev5", "ev6", "ACK"}, LinkState::Idle, 0},
        {"inside a frame ESC is data: a length and a checksum byte", {},
         {{0, Summed(Bytes{0x05, 0x1B, 0xC0, 0x10, 0, 0, 0, 0xFF} + Bytes(21, 0))}}, 0, {"ev5", "ACK"},
         LinkState::Idle, 0},
    };
    for (const TimedCase& c : cases) RunTimedCase(c);
}

TEST(LinkReceiver, SilenceAfterACallerIdMessageRaisesTheCall) {
    // Once silence follows a caller-ID message, the record is posted without the trailing ACK that
    // a following byte would bring. By 400 ms it is still pending. A pending wait for a stored
    // call survives this.
    const std::vector<TimedCase> cases = {
        {"the trigger byte never comes", {}, {{0, kCallerIdNotice + Summed(kCallerId)}}, 600,
         {"ACK", "ACK", "call:2:12"}, LinkState::Idle, 0},
        {"not before the silence", {}, {{0, kCallerIdNotice + Summed(kCallerId)}}, 400, {"ACK", "ACK"},
         LinkState::DecodePending, 0},
        {"while a stored call is awaited, which is then still awaited", CMD_NEXT_CALL,
         {{0, kCallerIdNotice + Summed(kCallerId)}}, 600, {"ACK", "ACK", "call:2:12"}, LinkState::AwaitData, 0},
    };
    for (const TimedCase& c : cases) RunTimedCase(c);
}

TEST(LinkReceiver, UnansweredCommandFreesTheLink) {
    // Led by DC4 instead of 0x01. After NEXT_CALL the rows expect it to be taken even long after
    // the command wait, but in Idle with no stored call owed it produces nothing.
    const Bytes storedCall = Summed(Bytes{0x14, static_cast<std::uint8_t>(kCallerId.size())} + kCallerId);
    // kCommandWaitMs is the boundary: at exactly that time the dial's wait has ended, and one
    // millisecond earlier the receiver still awaits the reply.
    const std::vector<TimedCase> cases = {
        {"a dial without its ACK", CMD_DIAL, {}, LinkReceiver::kCommandWaitMs, {}, LinkState::Idle},
        {"still waiting just before", CMD_DIAL, {}, LinkReceiver::kCommandWaitMs - 1, {}, LinkState::AwaitReply},
        {"a stored call that comes after its wait ran out is still taken", CMD_NEXT_CALL,
         {{LinkReceiver::kCommandWaitMs + 5000, storedCall}}, LinkReceiver::kCommandWaitMs + 5000,
         {"call:1:12", "ACK"}, LinkState::Idle},
        {"a DC4 in Idle starts nothing when no stored call is owed", {}, {{0, storedCall}}, 0, {},
         LinkState::Idle},
    };
    for (const TimedCase& c : cases) RunTimedCase(c);
}

// Each dial or hang-up gets exactly one answer for the host; the clock and
// the stored-call request are answered by their data and get none.
TEST(LinkReceiver, TellsHowEachCommandWasAnswered) {
    struct AnswerCase {
        const char* what;
        std::uint8_t command;
        std::vector<std::pair<std::int64_t, Bytes>> chunks;
        std::int64_t until;
        std::vector<std::string> answers;
        LinkState end;
    };
    // Answers are logged as "code:number". The rows expect 0 after an ACK, 1 after a NAK, and 2
    // when nothing came in time or a notice came instead.
    const std::string dial = std::to_string(CMD_DIAL);
    const std::string hangup = std::to_string(CMD_HANGUP);
    // Clock and stored-call commands report no answer and keep waiting until the longer
    // kDataReplyWaitMs. Dial and hang-up stop at kCommandWaitMs.
    const std::vector<AnswerCase> cases = {
        {"ACK", CMD_HANGUP, {{10, {0x06}}}, 20, {hangup + ":0"}, LinkState::Idle},
        {"NAK is told at once, the wait goes on", CMD_DIAL, {{10, {0x15}}}, 20, {dial + ":1"},
         LinkState::AwaitReply},
        {"NAK then ACK: told once", CMD_DIAL, {{10, {0x15}}, {20, {0x06}}}, 30, {dial + ":1"}, LinkState::Idle},
        {"NAK, then the wait ends: told once", CMD_DIAL, {{10, {0x15}}}, LinkReceiver::kCommandWaitMs + 10,
         {dial + ":1"}, LinkState::Idle},
        {"no answer within the wait", CMD_HANGUP, {}, LinkReceiver::kCommandWaitMs, {hangup + ":2"},
         LinkState::Idle},
        {"not before the wait ends", CMD_HANGUP, {}, LinkReceiver::kCommandWaitMs - 1, {}, LinkState::AwaitReply},
        {"a unit notice instead of the answer", CMD_HANGUP, {{10, {0x1B, 0xC0}}}, 20, {hangup + ":2"},
         LinkState::Idle},
        {"the clock is answered by its data", CMD_CLOCK, {{10, kClockReply}}, 20, {}, LinkState::Idle},
        {"a clock still awaited past the short wait", CMD_CLOCK, {}, LinkReceiver::kCommandWaitMs, {},
         LinkState::AwaitReply},
        {"an unanswered clock", CMD_CLOCK, {}, LinkReceiver::kDataReplyWaitMs, {}, LinkState::Idle},
        {"a stored call keeps its longer wait", CMD_NEXT_CALL, {}, LinkReceiver::kDataReplyWaitMs - 1, {},
         LinkState::AwaitData},
        {"a stored call's wait ends", CMD_NEXT_CALL, {}, LinkReceiver::kDataReplyWaitMs, {}, LinkState::Idle},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        LinkReceiver receiver;
        RecordingOutput out;
        ASSERT_TRUE(receiver.BeginCommand(c.command, 0));
        for (const auto& [at, bytes] : c.chunks) receiver.Receive(bytes.data(), bytes.size(), at, out);
        receiver.Elapse(c.until, out);
        // Only the separate answers list is compared here, not the event log.
        EXPECT_EQ(out.answers, c.answers);
        EXPECT_EQ(receiver.State(), c.end);
    }
}

TEST(LinkReceiver, AnAbandonedCommandIsNeverAnswered) {
    LinkReceiver receiver;
    RecordingOutput out;
    ASSERT_TRUE(receiver.BeginCommand(CMD_HANGUP, 0));
    receiver.AbandonCommand();
    // Had the hang-up not been abandoned, its wait would have ended by this Elapse time. The clock
    // command is answered only by its data, so neither command may produce an answer.
    ASSERT_TRUE(receiver.BeginCommand(CMD_CLOCK, 5));
    receiver.Elapse(5 + LinkReceiver::kCommandWaitMs, out);
    EXPECT_TRUE(out.answers.empty());
}

}  // namespace
