/*
 * Drives a UnitEngine in-process through EngineFixture: operator lines go in through Command,
 * CommandAcked or Run, PC bytes through Pc, and time moves only through Elapse, so every deadline
 * is exact. Each test checks the frames collected in sent and the lines that Logged finds. The
 * engine puts out one frame at a time and holds the next one until the PC replies or the
 * one-second wait runs out, while answers to the PC's own commands go out at once. Held answers to
 * next-call requests, sleeps and ring sequences all fit into that single line of frames.
 */
#include <gtest/gtest.h>

#include "tests/unitsim/EngineFixture.h"

namespace unitsim::test {
namespace {

using namespace std::chrono_literals;

// Each operator command and the exact frames it puts on the wire (the PC
// acknowledging each one), checksums included.
TEST_F(EngineFixture, CommandsSendTheirExactFrames) {
    // An empty frame list means the line must put nothing on the wire.
    struct Case {
        const char* line;
        std::vector<Bytes> frames;
    };
    // Dial sends one frame per character, in order; ring, withheld and unavailable each send three
    // frames; spaces around the name are trimmed; comments and blank lines send nothing.
    const Case cases[] = {
        {"offhook", {{0x05, 0x06, 0xC0, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x26}}},
        {"onhook", {{0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x04, 0xFF, 0x32}}},
        {"dial 0*#5",
         {{0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x2B},
          {0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x2A},
          {0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x29},
          {0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x05, 0x30}}},
        {"ring 0123 ANNA",
         {{0x1B, 0xD1},
          {0x80, 0x16, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x04, '0', '1', '2', '3',
           0x07, 0x04, 'A', 'N', 'N', 'A', 0xD9},
          {0x00}}},
        {"ring 0123",
         {{0x1B, 0xD1},
          {0x80, 0x10, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x04, '0', '1', '2', '3', 0x08},
          {0x00}}},
        {"ring 555   Mary Ann Lee  ",
         {{0x1B, 0xD1},
          {0x80, 0x1D, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x03, '5', '5', '5', 0x07, 0x0C,
           'M', 'a', 'r', 'y', ' ', 'A', 'n', 'n', ' ', 'L', 'e', 'e', 0x04},
          {0x00}}},
        {"withheld",
         {{0x1B, 0xD1},
          {0x80, 0x0D, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x04, 0x01, 0x50, 0x82},
          {0x00}}},
        {"unavailable Ed",
         {{0x1B, 0xD1},
          {0x80, 0x11, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x04, 0x01, 0x4F, 0x07, 0x02, 'E', 'd',
           0xCD},
          {0x00}}},
        {"raw 1b d1 0x05 0a0B", {{0x1B, 0xD1, 0x05, 0x0A, 0x0B}}},
        {"store 0123 ANNA", {}},
        {"delay-stored 250", {}},
        {"counts 1 2 3", {}},
        {"  # a comment", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each case so the comparison sees only this line's frames.
        sent.clear();
        CommandAcked(c.line);
        EXPECT_EQ(sent, c.frames);
    }
}

TEST_F(EngineFixture, ClockCommandIsAnsweredWithCountsAndAwaitsTheAck) {
    struct Case {
        std::vector<std::string> setup;
        Bytes reply;
    };
    // The third case shows that an explicit counts command replaces the stored-call count (2, not
    // 1); 255 is the highest value that is accepted, since 256 is refused below.
    const Case cases[] = {
        // Before any counts command the incoming count follows the stored calls.
        {{}, {0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0}},
        {{"store 1", "store 2", "store 3"}, {0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xDD}},
        {{"store 1", "counts 2 1 0"}, {0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0xDD}},
        {{"counts 255 255 255"}, {0x14, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0xE3}},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so calls stored by earlier cases do not change the count;
        // its clock is fixed at kWhen.
        UnitEngine fresh{{.send = [this](std::span<const std::uint8_t> b) { sent.emplace_back(b.begin(), b.end()); },
                          .log = [](std::string_view) {},
                          .localTime = [] { return kWhen; },
                          .replyMissing = {}}};
        sent.clear();
        // ASSERT stops the whole test at the first setup line that fails.
        for (const auto& line : c.setup) ASSERT_EQ(fresh.Run(line, now).outcome, UnitEngine::Outcome::Done);
        fresh.Receive(kClockCommand, now);
        ASSERT_EQ(sent, std::vector<Bytes>{c.reply});
        EXPECT_TRUE(fresh.Busy()) << "the reply waits for the PC's ACK";
        fresh.Receive(Bytes{ACK}, now);
        EXPECT_FALSE(fresh.Busy());
    }
}

TEST_F(EngineFixture, FramesAreReassembledAcrossChunksAndGarbageIsSkipped) {
    Bytes stream{0x41, 0x00, 0xFF};  // noise before the frame, reported as one run
    stream.insert(stream.end(), kClockCommand.begin(), kClockCommand.end());
    stream.insert(stream.end(), {0x12, 0x00, 0x33});  // a length of 0 starts no frame
    stream.insert(stream.end(), {0x1B, 0x91});
    // One byte per call, so the reader must keep partial frames across calls.
    for (std::uint8_t b : stream) Pc({b});

    // Only the clock and the hang-up get answers: the clock reply and an ACK; the garbage runs get
    // none.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], DC4);
    EXPECT_EQ(sent[1], Bytes{ACK});
    EXPECT_TRUE(Logged("pc>unit 41 00 ff  garbage"));
    EXPECT_TRUE(Logged("pc>unit 12 00 33  garbage"));
    EXPECT_TRUE(Logged("pc>unit 1b 91  hang up"));
    EXPECT_TRUE(Logged("pc>unit 12 0d a1 03 00 01 00 0e 05 03 0f 21 00 00 00 f6  clock 15-03 14:05:33"));
}

TEST_F(EngineFixture, PcCommandsGetAckOrNak) {
    Bytes badClock = kClockCommand;
    // Flipping the lowest bit of the last byte breaks the checksum but leaves the length intact.
    badClock.back() ^= 0x01;
    struct Case {
        const char* what;
        Bytes command;
        Bytes answer;
        const char* logged;
    };
    const Case cases[] = {
        {"dial", {0x12, 0x07, 0x90, 0xB8, 0x0B, 0x30, 0x31, 0x32, 0x33, 0xCE}, {ACK}, "dial 0123"},
        {"hang up", {0x1B, 0x91}, {ACK}, "hang up"},
        {"clock with a bad checksum", badClock, {NAK}, "bad checksum"},
        {"dial with a bad checksum", {0x12, 0x03, 0x90, 0xB8, 0x0B, 0x00}, {NAK}, "bad checksum"},
        {"unknown short command", {0x1B, 0x42}, {NAK}, "unknown command"},
        {"unknown long command", {0x12, 0x01, 0x42, 0xAB}, {NAK}, "unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        // Cleared so Logged looks only at this case's lines.
        log.clear();
        Pc(c.command);
        EXPECT_EQ(sent, std::vector<Bytes>{c.answer});
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_FALSE(engine.Busy()) << "a one-byte answer waits for nothing";
    }
}

TEST_F(EngineFixture, NextCallHandsOutEachStoredCallOnceThenAnEmptyMessage) {
    CommandAcked("store 0123 ANNA");
    CommandAcked("store 777");
    // Two calls are stored and four are requested: the first two come out in storing order, and
    // every later request gets the same empty message.
    const std::vector<Bytes> expected{
        {0x14, 0x18, 0x80, 0x16, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x04, '0', '1', '2', '3',
         0x07, 0x04, 'A', 'N', 'N', 'A', 0xAD},
        {0x14, 0x11, 0x80, 0x0F, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x03, '7', '7', '7', 0x06},
        {0x14, 0x02, 0x80, 0x00, 0x6A},
        {0x14, 0x02, 0x80, 0x00, 0x6A},
    };
    for (const Bytes& frame : expected) {
        sent.clear();
        Pc({ESC, CMD_NEXT_CALL});
        EXPECT_EQ(sent, std::vector<Bytes>{frame});
        // Each answer is acknowledged before the next request, so no answer is held back.
        Pc({ACK});
    }
    EXPECT_EQ(engine.StoredCalls(), 0u);

    // The clock reply's incoming count follows what is still stored.
    sent.clear();
    Pc(kClockCommand);
    ASSERT_EQ(sent.size(), 1u);
    // The count's offset is taken after the frame's two leading bytes.
    EXPECT_EQ(sent[0][2 + CLOCK_REPLY_INCOMING], 0);
}

// The stored call frame the engine hands out for a number kept at `when`.
Bytes KeptFrame(const std::string& number, const LocalDateTime& when) {
    // Built with the engine's own builders at kWhen, so the expected bytes follow the production
    // encoding.
    return StoredCallFrame(BuildCallSetupMessage(Caller{CallerKind::Number, number, {}}, when).bytes);
}

// A held answer never splits a ring's sequence: it goes once the trailer
// has its reply, even though it fell due while the ring was under way.
TEST_F(EngineFixture, HeldAnswerToNextCallGoesAfterARingThatPlayedMeanwhile) {
    CommandAcked("store 0123");
    // The request at t=0 falls due at 3000 ms; the ring starts at 2500 ms, and the answer must
    // wait for all three of the ring's replies.
    CommandAcked("delay-stored 3000");
    Pc({ESC, CMD_NEXT_CALL});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(engine.StoredCalls(), 0u) << "the call is handed out when the request comes";
    EXPECT_FALSE(engine.Busy()) << "operator commands go on while the answer is held";
    EXPECT_EQ(engine.NextDeadline(), now + 3000ms);

    Elapse(2500ms);
    Command("ring 777");
    ASSERT_EQ(sent.size(), 1u);  // ESC 0xD1
    Elapse(500ms);               // the answer is due; the ring awaits the PC's reply
    EXPECT_EQ(sent.size(), 1u);
    ASSERT_TRUE(engine.NextDeadline().has_value());
    EXPECT_GT(*engine.NextDeadline(), now) << "nothing is due before the reply or its deadline";
    Pc({ACK});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][0], CALL_SETUP);
    Pc({ACK});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], Bytes{CALLER_ID_TRAILER});
    Pc({ACK});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], KeptFrame("0123", kWhen));
    EXPECT_TRUE(engine.Busy()) << "the answer awaits the PC's ACK";
    Pc({ACK});
    EXPECT_TRUE(Logged("pc>unit 06  ack to stored call 0123"));
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.HeldAnswers(), 0u);
}

// Held answers go in the order of the requests, each when due and after the
// one before has its reply; an operator's sleep does not hold them back, and
// a delay of 0 answers at once again.
TEST_F(EngineFixture, HeldAnswersGoInOrderWhenDueAlsoDuringASleep) {
    CommandAcked("store 111");
    CommandAcked("store 222");
    // Requests come at 0 and 100 ms, so they fall due at 500 and 600 ms; the second waits beyond
    // 600 ms until the first is acknowledged.
    CommandAcked("delay-stored 500");
    Command("sleep 5000");
    Pc({ESC, CMD_NEXT_CALL});
    Elapse(100ms);
    Pc({ESC, CMD_NEXT_CALL});
    Elapse(399ms);
    EXPECT_TRUE(sent.empty());
    Elapse(1ms);
    ASSERT_EQ(sent, std::vector<Bytes>{KeptFrame("111", kWhen)});
    Elapse(100ms);  // the second is due, the first still awaits its reply
    EXPECT_EQ(sent.size(), 1u);
    Pc({ACK});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], KeptFrame("222", kWhen));
    Pc({ACK});
    EXPECT_TRUE(engine.Busy()) << "the operator's sleep still runs";

    // Both stored calls are already handed out, so the immediate answer is the empty message.
    Command("delay-stored 0");
    sent.clear();
    Pc({ESC, CMD_NEXT_CALL});
    EXPECT_EQ(sent, (std::vector<Bytes>{{0x14, 0x02, 0x80, 0x00, 0x6A}}));
}

TEST_F(EngineFixture, NextFrameWaitsForTheReplyAtMostOneSecond) {
    Command("offhook");
    Command("onhook");
    // The on-hook frame is held while the off-hook frame waits for its reply.
    ASSERT_EQ(sent.size(), 1u);

    Elapse(999ms);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(repliesMissed, 0);

    Elapse(1ms);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][6], 0x04) << "the on-hook frame follows once the wait ran out";
    // A missed reply is counted once, when the one-second wait ends at exactly 1000 ms.
    EXPECT_EQ(repliesMissed, 1);
    EXPECT_TRUE(Logged("no reply from the pc within 1 s to status off hook"));

    // A NAK is a reply too: it ends the wait at once.
    Pc({NAK});
    EXPECT_FALSE(engine.Busy());
    EXPECT_TRUE(Logged("pc>unit 15  nak to status on hook"));
    EXPECT_EQ(repliesMissed, 1);
}

TEST_F(EngineFixture, RingWaitsForEachReplyOfThePc) {
    Command("ring 0123");
    ASSERT_EQ(sent.size(), 1u);  // ESC 0xD1 alone until the PC acknowledges it
    Pc({ACK});
    ASSERT_EQ(sent.size(), 2u);  // the message and its checksum
    Pc({ACK});
    ASSERT_EQ(sent.size(), 3u);  // the byte that starts the PC's decoding
    EXPECT_TRUE(engine.Busy());
    Pc({ACK});
    EXPECT_FALSE(engine.Busy());
}

TEST_F(EngineFixture, PcCommandIsAnsweredWhileUnitFramesWait) {
    Command("offhook");
    Command("onhook");
    // The PC's hang-up is answered at once, even while the off-hook frame still waits for its
    // reply.
    Pc({ESC, CMD_HANGUP});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], Bytes{ACK});
    Pc({ACK});  // the PC's reply to the off-hook frame
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2][6], 0x04);
}

TEST_F(EngineFixture, SleepDelaysTheFollowingCommands) {
    Command("sleep 500");
    Command("offhook");
    EXPECT_TRUE(engine.Busy());
    Elapse(499ms);
    EXPECT_TRUE(sent.empty());
    // The deadline shows the 1 ms still left of the sleep.
    EXPECT_EQ(engine.NextDeadline(), now + 1ms);
    Elapse(1ms);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(EngineFixture, FrameCutOffHalfWayIsDroppedAfterTheLineGoesQuiet) {
    Pc({0x12, 0x0D, 0xA1, 0x03});
    EXPECT_TRUE(sent.empty());
    // After the quiet time the partial frame is dropped, no deadline is left pending, and the next
    // bytes are parsed as a new frame.
    Elapse(PcFrameReader::kIncompleteFrameTimeout);
    EXPECT_TRUE(Logged("pc>unit 12 0d a1 03  incomplete frame, dropped"));
    EXPECT_FALSE(engine.NextDeadline().has_value());
    Pc({ESC, CMD_HANGUP});
    EXPECT_EQ(sent, std::vector<Bytes>{{ACK}});
}

TEST_F(EngineFixture, ReplyNobodyAwaitsIsLoggedAndIgnored) {
    Pc({ACK});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(Logged("ack, none awaited"));
}

TEST_F(EngineFixture, MalformedCommandsAreRefusedWithoutSending) {
    // Raw takes hex in pairs, with an optional 0x prefix, so runs of odd length such as 1b9 and
    // 100 are refused; counts values stop at 255, and a delay needs a plain whole number.
    const char* lines[] = {
        "bogus",        "ring",        "store",        "dial",        "dial 12a",  "dial 1 2",
        "counts 1 2",   "counts 1 2 256", "counts 1 2 3 4", "counts a b c", "raw", "raw zz",
        "raw 1b9",      "raw 100",     "sleep",        "sleep -1",    "sleep 1s",  "offhook now",
        "onhook 1",     "quit later",  "delay-stored", "delay-stored -5", "delay-stored 1s",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto result = engine.Run(line, now);
        EXPECT_EQ(result.outcome, UnitEngine::Outcome::Error);
        EXPECT_FALSE(result.error.empty());
        // The error must fit on a single line.
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(engine.Busy());
    // A run of errors leaves the engine idle and still taking commands.
    EXPECT_EQ(engine.Run("quit", now).outcome, UnitEngine::Outcome::Quit);
}

TEST_F(EngineFixture, LongNumberAndNameAreCutToFitOneMessage) {
    const std::string number(300, '1');
    Command("ring " + number + " Somebody");
    Pc({ACK});
    ASSERT_EQ(sent.size(), 2u);
    const Bytes& frame = sent[1];
    // The message length is capped at 255, so the frame is 2 leading bytes + 255 + 1 checksum =
    // 258.
    ASSERT_EQ(frame.size(), 2u + 255u + 1u);
    EXPECT_EQ(frame[1], 255);
    EXPECT_EQ(frame[12], PARAM_NUMBER);
    EXPECT_EQ(frame[13], 243);  // 255 - date parameter (10) - number header (2); no room for the name
    EXPECT_TRUE(SumsToZero(frame));
    EXPECT_TRUE(Logged("cut"));
}

}  // namespace
}  // namespace unitsim::test
