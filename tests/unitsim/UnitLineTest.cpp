// The emulated unit's line: a call rings until something ends it, a dial
// command takes the line and a hang-up command releases it.

#include <gtest/gtest.h>

#include "tests/unitsim/EngineFixture.h"

namespace unitsim::test {
namespace {

using namespace std::chrono_literals;

// The PC's dial command without digits, and its hang-up command.
const Bytes kDialNothing = {0x12, 0x03, 0x90, 0xB8, 0x0B, 0x98};
const Bytes kHangUp = {0x1B, 0x91};
// A status frame with bit 9 set: the unit holds the line.
const Bytes kLineHeld = {0x05, 0x06, 0xC0, 0x00, 0x02, 0x00, 0x00, 0xFF, 0x34};

TEST_F(EngineFixture, ACallRingsUntilTheHandsetTheUnitOrThirtySecondsEndIt) {
    struct Case {
        const char* what;
        std::function<void()> end;
        const char* logged;
    };
    const Case cases[] = {
        {"handset", [&] { CommandAcked("offhook"); }, "stops ringing: answered on the handset"},
        {"unit", [&] { Pc(kDialNothing); Elapse(UnitEngine::kLineTakeDelay); Pc({ACK}); },
         "stops ringing: the unit took the line"},
        {"time", [&] { Elapse(UnitEngine::kLineTakeDelay + 1ms); }, "stops ringing: nobody answered within 30 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc(kHangUp);
        log.clear();
        CommandAcked("ring 0123 ANNA");
        EXPECT_EQ(engine.RingingCall(), "0123 \"ANNA\"");
        EXPECT_TRUE(Logged("call 0123 \"ANNA\" rings"));
        // Still ringing just before 30 s are over, with time left for the unit to take the line.
        Elapse(UnitEngine::kRingingLasts - UnitEngine::kLineTakeDelay - 1ms);
        ASSERT_EQ(engine.RingingCall(), "0123 \"ANNA\"");
        c.end();
        EXPECT_EQ(engine.RingingCall(), std::nullopt);
        EXPECT_TRUE(Logged(c.logged));
    }
    EXPECT_FALSE(engine.Busy()) << "a ringing call holds back no command";
}

TEST_F(EngineFixture, DialTakesTheLineAndHangUpReleasesItAndTheCallIsGone) {
    CommandAcked("ring 0123 ANNA");
    sent.clear();
    Pc(kDialNothing);
    EXPECT_EQ(sent, std::vector<Bytes>{{ACK}}) << "the ACK answers at once";
    EXPECT_FALSE(engine.LineHeld());
    Elapse(UnitEngine::kLineTakeDelay);
    EXPECT_EQ(sent, (std::vector<Bytes>{{ACK}, kLineHeld}));
    EXPECT_TRUE(Logged("unit>pc 05 06 c0 00 02 00 00 ff 34  status line held by the unit"));
    EXPECT_TRUE(engine.LineHeld());
    EXPECT_TRUE(engine.Busy()) << "the status frame waits for the PC's reply";
    Pc({ACK});

    // A second dial while the unit holds the line changes nothing on the wire.
    sent.clear();
    Pc(kDialNothing);
    Elapse(1s);
    EXPECT_EQ(sent, std::vector<Bytes>{{ACK}});

    Pc(kHangUp);
    EXPECT_EQ(sent, (std::vector<Bytes>{{ACK}, {ACK}}));
    EXPECT_FALSE(engine.LineHeld());
    EXPECT_TRUE(Logged("the unit releases the line; call 0123 \"ANNA\" is gone"));

    log.clear();
    Pc(kHangUp);
    EXPECT_TRUE(Logged("the unit does not hold the line"));
}

TEST_F(EngineFixture, HangUpBeforeTheLineIsTakenSendsNoStatus) {
    Pc(kDialNothing);
    Pc(kHangUp);
    sent.clear();
    Elapse(1s);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(engine.LineHeld());
    EXPECT_TRUE(Logged("released before the unit took it"));
}

TEST_F(EngineFixture, TheLineHeldStatusNeverSplitsACallerIdSequence) {
    // The PC dials while the unit waits for the reply to the ring's first part.
    Command("ring 0123");
    Pc(kDialNothing);
    Elapse(UnitEngine::kLineTakeDelay);
    for (int i = 0; i < 4; ++i) Pc({ACK});
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (Bytes{ESC, MSG_CALLER_ID}));
    EXPECT_EQ(sent[1], Bytes{ACK});
    EXPECT_EQ(sent[2].front(), 0x80);
    EXPECT_EQ(sent[3], Bytes{CALLER_ID_TRAILER});
    EXPECT_EQ(sent[4], kLineHeld);
    EXPECT_TRUE(engine.LineHeld());
    EXPECT_EQ(engine.RingingCall(), std::nullopt);
}

}  // namespace
}  // namespace unitsim::test
