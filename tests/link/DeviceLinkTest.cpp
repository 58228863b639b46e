#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "control/callerid/CallRecord.h"
#include "control/link/DeviceLink.h"
#include "control/serial/SerialPlatform.h"
#include "control/serial/SerialPort.h"
#include "tests/link/FakeLinkOwner.h"
#include "tests/link/Frames.h"
#include "tests/support/Terminal.h"

namespace {

std::uint8_t Sum(const Bytes& bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

// Holds every write back until released, so that queued writes pile up in
// the port's bounded store. A held write has its buffer already and writes
// what the buffer holds once released.
class StallingPlatform final : public SerialPlatform {
public:
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        ++writes;
        while (stalled.load()) usleep(1000);
        return SerialPlatform::Write(fd, buffer, size);
    }
    std::atomic<bool> stalled{true};
    std::atomic<int> writes{0};
};

// Refuses every tcsetattr with EIO, as a driver might whose device has gone.
class RefusingAttributesPlatform final : public SerialPlatform {
public:
    int SetAttributes(int /*fd*/, const termios* /*attributes*/) override {
        ++refused;
        errno = EIO;
        return -1;
    }
    std::atomic<int> refused{0};
};

template <typename Predicate>
bool Eventually(Predicate done) {
    for (int i = 0; i < 2000 && !done(); ++i) usleep(1000);
    return done();
}

// A link connected to a pseudo-terminal whose master side plays the unit.
class ConnectedLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unit.Ok());
        ASSERT_EQ(link.SetComPortName(unit.SlavePath().c_str()), 0);
        ASSERT_EQ(link.OpenLink(), 0);
        ASSERT_TRUE(link.IsConnected());
    }

    testsupport::PtyPair unit;
    FakeLinkOwner owner;
    CDeviceLink link{&owner};
};

TEST_F(ConnectedLink, ClockCommandAndItsCounts) {
    ASSERT_EQ(link.SendClock(), 0);
    const Bytes frame = unit.Read(16);
    ASSERT_EQ(frame.size(), 16U);
    EXPECT_EQ((Bytes{frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6]}),
              (Bytes{0x12, 0x0D, 0xA1, 0x03, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Sum(frame), 0);
    ASSERT_EQ(owner.ArmedTimers().size(), 1U);
    EXPECT_EQ(owner.ArmedTimers().begin()->second, 5000U);

    EXPECT_EQ(link.SendDial("1"), 6) << "a command waits for its answer";
    EXPECT_EQ(link.SendHangup(), 6);

    ASSERT_TRUE(unit.Write(Summed({0x14, 0x0B, 3, 0, 1, 0, 12, 34, 3, 15, 2, 1, 0})));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    ASSERT_TRUE(owner.WaitForMessages(1));
    const PostedMessage counts = owner.Messages().at(0);
    EXPECT_EQ(counts.message, WM_DEVICE_EVENT);
    EXPECT_EQ(counts.code, DEVICE_EVENT_COUNTS);
    EXPECT_EQ(counts.data, std::string("\x02\x01\x00", 3));
    EXPECT_TRUE(counts.terminated);
    EXPECT_TRUE(owner.ArmedTimers().empty()) << "the event cancels the command timer";
    EXPECT_EQ(link.State(), LinkState::Idle);
}

TEST_F(ConnectedLink, DialAndHangupFrames) {
    ASSERT_EQ(link.SendDial("0123"), 0);
    EXPECT_EQ(unit.Read(10), (Bytes{0x12, 0x07, 0x90, 0xB8, 0x0B, 0x30, 0x31, 0x32, 0x33, 0xCE}));
    ASSERT_TRUE(unit.Write({0x15}));  // NAK: the link keeps waiting
    ASSERT_TRUE(unit.Write({0x06}));
    // The ACK is only visible through the next command being accepted.
    for (int i = 0; i < 500 && link.State() != LinkState::Idle; ++i) usleep(1000);
    ASSERT_EQ(link.SendHangup(), 0);
    EXPECT_EQ(unit.Read(2), (Bytes{0x1B, 0x91}));
    EXPECT_EQ(link.SendDial(std::string(50, '1').c_str()), 3) << "too long to dial";
}

TEST_F(ConnectedLink, IncomingCallFromNoticeToRecord) {
    ASSERT_TRUE(unit.Write({0x1B, 0xD1}));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    const Bytes message = {0x80, 0x0E, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x02, '1', '2'};
    ASSERT_TRUE(unit.Write(Summed(message)));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    EXPECT_TRUE(owner.Messages().empty()) << "the record waits for one more byte";
    ASSERT_TRUE(unit.Write({0x05}));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    ASSERT_TRUE(owner.WaitForMessages(1));
    const PostedMessage call = owner.Messages().at(0);
    ASSERT_EQ(call.code, DEVICE_EVENT_CALL);
    ASSERT_EQ(call.data.size(), sizeof(CallRecord));
    CallRecord record;
    std::copy(call.data.begin(), call.data.end(), record.bytes);
    EXPECT_STREQ(record.Number(), "12");
    EXPECT_STREQ(record.Time(), "14-05 15-MAR");
    EXPECT_EQ(record.Kind(), RECORD_KIND_LIVE);
}

TEST_F(ConnectedLink, StatusFramesInPiecesAndStoredCalls) {
    const Bytes status = Summed({0x05, 0x06, 0xC0, 0x30, 0x00, 0x00, 0x00, 0x05});
    ASSERT_TRUE(unit.Write(Bytes(status.begin(), status.begin() + 4)));
    usleep(20000);  // let the first piece arrive as a chunk of its own
    ASSERT_TRUE(unit.Write(Bytes(status.begin() + 4, status.end())));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    ASSERT_TRUE(owner.WaitForMessages(3));
    const auto messages = owner.Messages();
    EXPECT_EQ(messages[0].code, 5);
    EXPECT_EQ(messages[1].code, 6);
    EXPECT_EQ(messages[2].code, DEVICE_EVENT_DIGIT);
    EXPECT_EQ(messages[2].data, "5");
    owner.Clear();

    ASSERT_EQ(link.RequestStoredCall(), 0);
    EXPECT_EQ(unit.Read(2), (Bytes{0x1B, 0xA6}));
    EXPECT_EQ(link.RequestStoredCall(), 6);
    const Bytes message = {0x80, 0x04, 0x02, 0x02, '3', '4'};
    ASSERT_TRUE(unit.Write(Summed(Bytes{0x01, static_cast<std::uint8_t>(message.size())} + message)));
    EXPECT_EQ(unit.Read(1), Bytes{0x06});
    ASSERT_TRUE(owner.WaitForMessages(1));
    CallRecord record;
    const std::string data = owner.Messages().at(0).data;
    ASSERT_EQ(data.size(), sizeof record);
    std::copy(data.begin(), data.end(), record.bytes);
    EXPECT_STREQ(record.Number(), "34");
    EXPECT_EQ(record.Kind(), RECORD_KIND_STORED);
}

TEST_F(ConnectedLink, CommandTimeoutIsPostedOnceWhenTheUnitIsSilent) {
    ASSERT_EQ(link.SendClock(), 0);
    ASSERT_EQ(unit.Read(16).size(), 16U);
    const auto armed = owner.ArmedTimers();
    ASSERT_EQ(armed.size(), 1U);
    const std::uint32_t timer = armed.begin()->first;
    EXPECT_EQ(armed.begin()->second, 5000U);

    ASSERT_TRUE(owner.FireTimer(timer));
    auto messages = owner.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].message, WM_DEVICE_ERROR);
    EXPECT_EQ(messages[0].code, 0);
    EXPECT_EQ(messages[0].data, "Command Timeout");

    // The callback again with the same id (a timer that fires twice) and a
    // stale id do nothing more.
    link.PostInfoText("info");  // does not touch the timer
    owner.InvokeLastCallback(timer);
    owner.InvokeLastCallback(timer + 100);
    messages = owner.Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[1].message, WM_DEVICE_INFO);
}

// Each link's command timer reports on that link, also when a younger link
// exists beside it.
TEST_F(ConnectedLink, EachLinkReportsItsOwnCommandTimeout) {
    testsupport::PtyPair otherUnit;
    ASSERT_TRUE(otherUnit.Ok());
    FakeLinkOwner otherOwner;
    CDeviceLink other(&otherOwner);
    ASSERT_EQ(other.SetComPortName(otherUnit.SlavePath().c_str()), 0);
    ASSERT_EQ(other.OpenLink(), 0);

    ASSERT_EQ(link.SendClock(), 0);
    ASSERT_EQ(other.SendClock(), 0);
    ASSERT_TRUE(owner.FireTimer(owner.ArmedTimers().begin()->first));
    ASSERT_EQ(owner.Messages().size(), 1U);
    EXPECT_EQ(owner.Messages()[0].data, "Command Timeout");
    EXPECT_TRUE(otherOwner.Messages().empty());

    ASSERT_TRUE(otherOwner.FireTimer(otherOwner.ArmedTimers().begin()->first));
    ASSERT_EQ(otherOwner.Messages().size(), 1U);
    EXPECT_EQ(otherOwner.Messages()[0].data, "Command Timeout");
    EXPECT_EQ(owner.Messages().size(), 1U);
}

TEST_F(ConnectedLink, AnEventBeforeTheTimeoutCancelsIt) {
    ASSERT_EQ(link.SendClock(), 0);
    const std::uint32_t timer = owner.ArmedTimers().begin()->first;
    ASSERT_TRUE(unit.Write({0x1B, 0x77}));  // any unit notice: acknowledged
    EXPECT_EQ(unit.Read(16 + 1).size(), 17U);
    ASSERT_TRUE(unit.Write(Summed({0x05, 0x06, 0xC0, 0x01, 0, 0, 0, 0xFF})));
    ASSERT_TRUE(owner.WaitForMessages(1));
    EXPECT_FALSE(owner.FireTimer(timer));
    owner.InvokeLastCallback(timer);  // one that fell due as it was cancelled
    EXPECT_EQ(owner.Messages().size(), 1U);
}

TEST_F(ConnectedLink, ConnectionResults) {
    EXPECT_EQ(link.OpenLink(), 4);
    EXPECT_EQ(link.CloseLink(), 0);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.CloseLink(), 1);
    EXPECT_EQ(link.SendClock(), 1);
    EXPECT_EQ(link.SendDial("1"), 1);
    EXPECT_EQ(link.SendHangup(), 1);
    EXPECT_EQ(link.RequestStoredCall(), 6);
    EXPECT_TRUE(owner.Messages().empty());
}

TEST(DeviceLink, DestroyedWhileConnectedClosesItsPort) {
    testsupport::PtyPair unit;
    ASSERT_TRUE(unit.Ok());
    FakeLinkOwner owner;
    {
        CDeviceLink link(&owner);
        ASSERT_EQ(link.SetComPortName(unit.SlavePath().c_str()), 0);
        ASSERT_EQ(link.OpenLink(), 0);
        ASSERT_TRUE(unit.Write({0x1B, 0x77}));
        EXPECT_EQ(unit.Read(1), Bytes{0x06});
    }
    // The reader thread is gone: bytes sent now reach no destroyed object.
    ASSERT_TRUE(unit.Write({0x1B, 0x77}));
    usleep(20000);
    EXPECT_TRUE(owner.Messages().empty());
}

TEST(DeviceLink, PortNames) {
    FakeLinkOwner owner;
    CDeviceLink link(&owner);
    EXPECT_EQ(link.GetComPortName(), nullptr);
    EXPECT_EQ(link.SetComPortName("COM1"), 0);
    EXPECT_STREQ(link.GetComPortName(), "COM1");
    EXPECT_EQ(link.SetComPortName(std::string(21, 'x').c_str()), 3);
    EXPECT_STREQ(link.GetComPortName(), "COM1");
    EXPECT_EQ(link.SetComPortName(std::string(20, 'x').c_str()), 0);
    EXPECT_EQ(link.SetComPortName("CO"), 0);
    EXPECT_EQ(link.GetComPortName(), nullptr);
    EXPECT_EQ(link.SetComPortName(nullptr), 3);
}

TEST(DeviceLink, FailedOpenPostsItsCode) {
    FakeLinkOwner owner;
    CDeviceLink link(&owner);
    ASSERT_EQ(link.SetComPortName("CO"), 0);  // too short: the port gets no name
    EXPECT_EQ(link.OpenLink(), 2);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.SendClock(), 1);
    // The port reports its own failure first; the link's text comes last.
    const auto messages = owner.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, WM_DEVICE_ERROR);
    EXPECT_EQ(messages.back().data, ">2<");
    EXPECT_EQ(messages.back().osError, 0);

    // The port's report carries the system's reason; the link's own code
    // text has none of its own.
    owner.Clear();
    ASSERT_EQ(link.SetComPortName("/nonexistent/tty"), 0);
    EXPECT_EQ(link.OpenLink(), 2) << "a second attempt replaces the unopened port";
    const auto again = owner.Messages();
    ASSERT_EQ(again.size(), 2U);
    EXPECT_EQ(again[0].message, WM_DEVICE_ERROR);
    EXPECT_EQ(again[0].code, 0);
    EXPECT_EQ(again[0].data, "CreateFile returned invalid handle");
    EXPECT_EQ(again[0].osError, ENOENT);
    EXPECT_EQ(again[1].data, ">2<");
    EXPECT_EQ(again[1].osError, 0);
}

// Each link makes its ports on the platform it was given, so two links in
// one process can stand on different ones.
TEST(DeviceLink, EachLinkMakesItsPortsOnItsOwnPlatform) {
    testsupport::PtyPair refusedUnit;
    testsupport::PtyPair plainUnit;
    ASSERT_TRUE(refusedUnit.Ok());
    ASSERT_TRUE(plainUnit.Ok());
    RefusingAttributesPlatform refusing;
    FakeLinkOwner refusedOwner;
    FakeLinkOwner plainOwner;
    CDeviceLink refused(&refusedOwner, refusing);
    CDeviceLink plain(&plainOwner);
    ASSERT_EQ(refused.SetComPortName(refusedUnit.SlavePath().c_str()), 0);
    ASSERT_EQ(plain.SetComPortName(plainUnit.SlavePath().c_str()), 0);

    EXPECT_EQ(refused.OpenLink(), 0) << "a line that keeps its settings is no reason to give up";
    EXPECT_EQ(plain.OpenLink(), 0);
    EXPECT_EQ(refused.CloseLink(), 0);
    EXPECT_EQ(plain.CloseLink(), 0);

    EXPECT_GT(refusing.refused.load(), 0);
    const auto messages = refusedOwner.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().data, "SetCommState");
    EXPECT_EQ(messages.back().data, "SetCommTimeouts (Restoration to original)");
    for (const PostedMessage& m : messages) {
        EXPECT_EQ(m.message, WM_DEVICE_ERROR) << m.data;
        EXPECT_EQ(m.osError, EIO) << m.data;
    }
    EXPECT_TRUE(plainOwner.Messages().empty());
}

TEST(DeviceLink, PostedCopiesAndRefusedPosts) {
    FakeLinkOwner owner;
    CDeviceLink link(&owner);
    EXPECT_EQ(link.PostDeviceEvent(DEVICE_EVENT_DIGIT, "7", 1), 0);
    EXPECT_EQ(link.PostDeviceEvent(5, nullptr, 0), 0);
    link.OnPortError("ReadFile in ReaderAndStatusProc", EIO);
    const auto messages = owner.Messages();
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_EQ(messages[0].data, "7");
    EXPECT_TRUE(messages[0].terminated);
    EXPECT_EQ(messages[0].osError, 0);
    EXPECT_EQ(messages[1].code, 5);
    EXPECT_EQ(messages[1].data, "");
    EXPECT_EQ(messages[2].message, WM_DEVICE_ERROR);
    EXPECT_EQ(messages[2].code, 0);
    EXPECT_EQ(messages[2].data, "ReadFile in ReaderAndStatusProc");
    EXPECT_EQ(messages[2].osError, EIO);

    // A post the owner cannot queue frees both allocations (the leak checker
    // of the sanitizer build watches this) and reports the event as lost.
    owner.refusePosts = true;
    EXPECT_EQ(link.PostDeviceEvent(DEVICE_EVENT_COUNTS, "\x01\x02\x03", 3), 7);
    EXPECT_EQ(link.PostErrorText("x"), 7);
}

// A link whose port's writes are all held back until the test releases
// them, connected to a pseudo-terminal whose master plays the unit.
class LinkWithHeldWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unit.Ok());
        ASSERT_EQ(link.SetComPortName(unit.SlavePath().c_str()), 0);
        ASSERT_EQ(link.OpenLink(), 0);
    }
    void TearDown() override {
        platform.stalled.store(false);
        link.CloseLink();
    }

    StallingPlatform platform;
    testsupport::PtyPair unit;
    FakeLinkOwner owner;
    CDeviceLink link{&owner, platform};
};

// A flood of frames whose replies cannot be written fills the write queue.
// The replies that find it full are dropped without a report: the link does
// not fail, and the frame after the flood is still handled. A command that
// cannot be queued is not sent, so the link must not wait for an answer to
// it: it says "not sent", stays Idle and reports the full queue.
TEST_F(LinkWithHeldWrites, RepliesInAFloodAreDroppedQuietlyAndACommandThatCannotBeQueuedLeavesTheLinkIdle) {
    // More acknowledged notices than the store has requests, then a status
    // frame whose event shows that the reader has come to the end.
    const auto notices = static_cast<std::size_t>(4 * sysconf(_SC_PAGESIZE) / 16);
    Bytes flood;
    for (std::size_t i = 0; i < notices; ++i) flood.insert(flood.end(), {0x1B, 0x77});
    flood = flood + Summed({0x05, 0x06, 0xC0, 0x01, 0, 0, 0, 0xFF});
    ASSERT_TRUE(unit.Write(flood));
    ASSERT_TRUE(owner.WaitUntil([](const std::vector<PostedMessage>& messages) { return !messages.empty(); }));
    ASSERT_EQ(owner.Messages().size(), 1u) << owner.Messages().front().data;
    EXPECT_EQ(owner.Messages().front().code, 1);
    ASSERT_EQ(link.State(), LinkState::Idle);

    EXPECT_EQ(link.SendHangup(), 6);
    EXPECT_EQ(link.State(), LinkState::Idle);
    ASSERT_EQ(owner.Messages().size(), 2u);
    EXPECT_EQ(owner.Messages().back().data, "HeapAlloc (writer packet)");
    EXPECT_EQ(owner.Messages().back().osError, 0) << "a full store is no system error";
}

// A unit message ends the wait for a command's answer, so the next command
// can be sent while the writer has not yet written the previous frame. Each
// frame must reach the wire as it was built.
TEST_F(LinkWithHeldWrites, FrameStillQueuedIsNotRewrittenByTheNextCommand) {
    ASSERT_EQ(link.SendDial("0123"), 0);
    ASSERT_TRUE(Eventually([&] { return platform.writes.load() == 1; }));  // held with its buffer
    ASSERT_TRUE(unit.Write({0x1B, 0x77}));  // a notice: acknowledged, and the wait is over
    ASSERT_TRUE(Eventually([&] { return link.State() == LinkState::Idle; }));
    ASSERT_EQ(link.SendHangup(), 0);
    ASSERT_TRUE(unit.Write({0x1B, 0x77}));
    ASSERT_TRUE(Eventually([&] { return link.State() == LinkState::Idle; }));
    ASSERT_EQ(link.RequestStoredCall(), 0);
    platform.stalled.store(false);
    EXPECT_EQ(unit.Read(16), (Bytes{0x12, 0x07, 0x90, 0xB8, 0x0B, 0x30, 0x31, 0x32, 0x33, 0xCE,  // dial
                                    0x06, 0x1B, 0x91,                                          // hang up
                                    0x06, 0x1B, 0xA6}));                                       // next call
}

}  // namespace
