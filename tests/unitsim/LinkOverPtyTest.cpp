// The control library's real device link, with its real serial port, talking
// over a pseudo-terminal to the emulator's engine: what the unit plays must
// come out as the device events the control acts on.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/callerid/CallRecord.h"
#include "control/link/DeviceLink.h"
#include "control/link/DeviceNotice.h"
#include "control/link/LinkOwner.h"
#include "platform/objectmodel/HookEvents.h"
#include "tests/support/UnitOnPty.h"

namespace {

using namespace std::chrono_literals;

// One posted message as the owner copied it: the message id, the notice's code and its data bytes.
struct Notice {
    std::uint32_t message;
    std::int32_t code;
    std::vector<std::uint8_t> data;
};

// Collects what the link posts; timers are armed but never fire (the tests
// finish long before the link's 5-second command timer would).
class CollectingOwner : public LinkOwner {
public:
    // The owner takes over the notice. Its data is copied under the lock, then both the data and
    // the notice are released with std::free, so both must come from malloc.
    bool PostDeviceMessage(std::uint32_t message, DeviceNotice* notice, std::uint32_t length) override {
        {
            std::lock_guard lock(mutex_);
            const auto* bytes = static_cast<const std::uint8_t*>(notice->data);
            notices_.push_back({message, notice->code, {bytes, bytes + length}});
        }
        std::free(notice->data);
        std::free(notice);
        // The notify comes after the lock is released, so a waiting thread can take it at once.
        changed_.notify_all();
        return true;
    }
    // Gives out distinct ids starting at 1. No timer ever fires.
    std::uint32_t SetTimer(std::uint32_t, TimerCallback) override { return ++lastTimer_; }
    std::uint32_t SetTimerAction(std::uint32_t, std::function<void()>) override { return 0; }
    bool KillTimer(std::uint32_t) override { return true; }

    // Waits until `count` device events have been posted since index `from`.
    std::vector<Notice> WaitForEvents(std::size_t from, std::size_t count) {
        std::unique_lock lock(mutex_);
        // wait_for gives up after five seconds without failing the test; the caller checks the
        // size it gets back.
        changed_.wait_for(lock, 5s, [&] { return Events(from).size() >= count; });
        return Events(from);
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return notices_.size();
    }

private:
    std::vector<Notice> Events(std::size_t from) const {
        std::vector<Notice> events;
        // from indexes all posted messages, not just device events, which is why callers take it
        // from Count.
        for (std::size_t i = from; i < notices_.size(); ++i) {
            if (notices_[i].message == WM_DEVICE_EVENT) events.push_back(notices_[i]);
        }
        return events;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
    std::atomic<std::uint32_t> lastTimer_{0};
};

class LinkOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        // These set three counts for the clock command's answer to report, and one stored call for
        // RequestStoredCall to read back.
        unit.Command("counts 2 1 0");
        unit.Command("store 01234567 BOB");
        ASSERT_TRUE(unit.WaitIdle());  // both in effect before the PC opens the line
        // The link opens the slave of the unit's pseudo-terminal as its serial port.
        ASSERT_EQ(link.SetComPortName(unit.SlavePath().c_str()), 0);
        const int opened = link.OpenLink();
        // Either result of OpenLink is accepted; the setup then relies on SendClock succeeding.
        ASSERT_TRUE(opened == 0 || opened == 6) << opened;
        // Starting at 6 makes the loop run. SendClock is retried every 5 ms, for about a second in
        // all, until it returns 0.
        int sent = 6;
        for (int i = 0; i < 200 && sent != 0; ++i) {
            sent = link.SendClock();
            if (sent != 0) std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(sent, 0);
        // The unit answers the clock with the counts set above: 2, 1 and 0, in that order.
        const auto events = owner.WaitForEvents(0, 1);
        ASSERT_EQ(events.size(), 1u) << unit.Log();
        EXPECT_EQ(events[0].code, DEVICE_EVENT_COUNTS);
        EXPECT_EQ(events[0].data, (std::vector<std::uint8_t>{2, 1, 0}));
        ASSERT_TRUE(unit.WaitIdle()) << unit.Log();
    }
    // The serial port is closed before the members are destroyed.
    void TearDown() override { link.CloseLink(); }

    // Plays a command and returns the device events it caused.
    std::vector<Notice> Play(const std::string& line, std::size_t expected) {
        // The count is taken before the command, so only the notices this command causes are
        // returned.
        const std::size_t from = owner.Count();
        unit.Command(line);
        auto events = owner.WaitForEvents(from, expected);
        // Idle means nothing is still awaited, so the unit is settled before the test goes on.
        EXPECT_TRUE(unit.WaitIdle()) << unit.Log();
        return events;
    }

    static CallRecord Record(const Notice& notice) {
        CallRecord record{};
        EXPECT_EQ(notice.data.size(), sizeof record.bytes);
        // At most the record's size is copied. A short notice fails the check above and leaves the
        // rest of the record zero.
        std::memcpy(record.bytes, notice.data.data(), std::min(notice.data.size(), sizeof record.bytes));
        return record;
    }

    // The members are destroyed in the order link, owner, unit. The link therefore goes before the
    // owner it posts to and before the pseudo-terminal it has open.
    testsupport::UnitOnPty unit;
    CollectingOwner owner;
    CDeviceLink link{&owner};
};

TEST_F(LinkOverPty, RingBecomesALiveCallRecord) {
    const auto events = Play("ring 5551234 ANNA LEE", 1);
    ASSERT_EQ(events.size(), 1u) << unit.Log();
    EXPECT_EQ(events[0].code, DEVICE_EVENT_CALL);
    const CallRecord record = Record(events[0]);
    EXPECT_EQ(record.Kind(), RECORD_KIND_LIVE);
    EXPECT_STREQ(record.Number(), "5551234");
    EXPECT_STREQ(record.Name(), "ANNA LEE");
    // The time comes from the unit's default local time of month 3, day 15, 14:05, shown as
    // hour-minute and then day and month.
    EXPECT_STREQ(record.Time(), "14-05 15-MAR");
    // The link answers the message and the byte after it, both with ACK.
    EXPECT_EQ(unit.Log().find("nak"), std::string::npos) << unit.Log();
}

TEST_F(LinkOverPty, WithheldNumberShowsItsReason) {
    const auto events = Play("withheld", 1);
    ASSERT_EQ(events.size(), 1u) << unit.Log();
    EXPECT_STREQ(Record(events[0]).Number(), "Number Withheld");
}

TEST_F(LinkOverPty, HookAndDialledDigitsBecomeStatusAndDigitEvents) {
    auto events = Play("offhook", 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, HOOK_EVENT_OFF_HOOK);

    // Each of the four dialled keys arrives as its own digit event.
    events = Play("dial 1*0#", 4);
    ASSERT_EQ(events.size(), 4u) << unit.Log();
    std::string digits;
    for (const auto& e : events) {
        EXPECT_EQ(e.code, DEVICE_EVENT_DIGIT);
        ASSERT_EQ(e.data.size(), 1u);
        digits += static_cast<char>(e.data[0]);
    }
    EXPECT_EQ(digits, "1;0<");  // the link's characters for the codes of 1, *, 0 and #

    events = Play("onhook", 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, HOOK_EVENT_ON_HOOK);
}

TEST_F(LinkOverPty, StoredCallsAreReadBackThenAnEmptyRecord) {
    // The first request reads back the call stored in SetUp. Once none are left, the unit answers
    // with a record whose number is empty.
    const char* expectedNumbers[] = {"901234567", ""};
    for (const char* number : expectedNumbers) {
        SCOPED_TRACE(number);
        const std::size_t from = owner.Count();
        int sent = 6;
        // The request is retried like SendClock in SetUp until the link accepts it.
        for (int i = 0; i < 200 && sent != 0; ++i) {
            sent = link.RequestStoredCall();
            if (sent != 0) std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(sent, 0);
        const auto events = owner.WaitForEvents(from, 1);
        ASSERT_EQ(events.size(), 1u) << unit.Log();
        const CallRecord record = Record(events[0]);
        EXPECT_EQ(record.Kind(), RECORD_KIND_STORED);
        EXPECT_STREQ(record.Number(), number);
        ASSERT_TRUE(unit.WaitIdle()) << unit.Log();
    }
}

TEST_F(LinkOverPty, DialAndHangUpAreAcknowledged) {
    EXPECT_EQ(link.SendDial("0123"), 0);
    // The unit's answer to the dial is in before the link's state is checked.
    ASSERT_TRUE(unit.WaitIdle());
    // The link may still be busy after the unit is idle, so its state is polled every 5 ms for up
    // to about a second.
    for (int i = 0; i < 200 && link.State() != LinkState::Idle; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(link.State(), LinkState::Idle) << unit.Log();
    EXPECT_EQ(link.SendHangup(), 0);
    for (int i = 0; i < 200 && link.State() != LinkState::Idle; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(link.State(), LinkState::Idle) << unit.Log();
    const std::string log = unit.Log();
    // Each log line shows the frame's bytes in hex, then the engine's reading of the frame.
    EXPECT_NE(log.find("pc>unit 12 07 90 b8 0b 30 31 32 33 ce  dial 0123"), std::string::npos) << log;
    EXPECT_NE(log.find("pc>unit 1b 91  hang up"), std::string::npos) << log;
}

}  // namespace

namespace {

// A call refused the way the program does it: the line taken with a dial
// without digits, then released. The unit's line-held status reaches the
// control as status event 10.
TEST_F(LinkOverPty, DialWithoutDigitsTakesTheLineAndHangUpDropsTheCall) {
    // The ringing call gives the dial without digits a line to take.
    ASSERT_EQ(Play("ring 5551234 ANNA", 1).size(), 1u);
    const std::size_t from = owner.Count();
    EXPECT_EQ(link.SendDial(""), 0);
    // The unit's acknowledgement is told first, then its line-held status.
    const auto events = owner.WaitForEvents(from, 2);
    ASSERT_EQ(events.size(), 2u) << unit.Log();
    EXPECT_EQ(events[0].code, DEVICE_EVENT_COMMAND_ANSWER);
    // The answer names the dial command and carries 0 after it.
    EXPECT_EQ(events[0].data, (std::vector<std::uint8_t>{CMD_DIAL, 0}));
    EXPECT_EQ(events[1].code, 10);
    ASSERT_TRUE(unit.WaitIdle()) << unit.Log();
    EXPECT_EQ(link.SendHangup(), 0);
    // The unit's thread logs the release, so the log is polled for up to about a second before it
    // is read.
    for (int i = 0; i < 200 && unit.LogCount("is gone") == 0; ++i) std::this_thread::sleep_for(5ms);
    const std::string log = unit.Log();
    // This is the frame of a dial without digits, logged with nothing after the word dial.
    EXPECT_NE(log.find("pc>unit 12 03 90 b8 0b 98  dial "), std::string::npos) << log;
    EXPECT_NE(log.find("stops ringing: the unit took the line"), std::string::npos) << log;
    EXPECT_NE(log.find("the unit releases the line; call 5551234 \"ANNA\" is gone"), std::string::npos) << log;
}

}  // namespace
