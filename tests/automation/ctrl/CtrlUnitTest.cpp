// The control with its real device link and serial port, against the unit
// emulator on a pseudo-terminal, dispatched the way a host's event loop does.
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "FaultyPlatform.h"
#include "control/automation/LinkDriver.h"
#include "tests/automation/ctrl/CtrlTestSupport.h"
#include "tests/support/UnitOnPty.h"

namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// The host's event loop: waits on the control's descriptor and dispatches
// until done() holds or the time is up.
template <class Done>
bool PumpUntil(CTaviCtrl& ctrl, Done done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{ctrl.MessageFd(), POLLIN, 0};
        poll(&p, 1, 20);
        ctrl.DispatchMessages();
    }
    return true;
}

bool Contains(const Events& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

// A status frame as the unit sends it, as a raw emulator command.
std::string RawStatus(std::uint32_t word, std::uint8_t digit) {
    const std::uint8_t frame[8] = {0x05,
                                   0x06,
                                   0xC0,
                                   static_cast<std::uint8_t>(word),
                                   static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 24),
                                   digit};
    unsigned sum = 0;
    std::string text = "raw";
    char hex[4];
    for (std::uint8_t b : frame) {
        sum += b;
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    std::snprintf(hex, sizeof hex, " %02X", (256 - sum % 256) % 256);
    return text + hex;
}

class CtrlUnitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(unit.SlavePath().empty()); }

    void ConnectReady() {
        ASSERT_TRUE(unit.WaitIdle());  // what the unit was told before the PC connects
        ASSERT_EQ(ctrl.Connect(unit.SlavePath().c_str()), 0);
        ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.IsBusy() == 0; }));
        site.TakeEvents();
    }
    bool PumpUntilIdle() {
        return PumpUntil(ctrl, [&] { return unit.Idle(); }) && PumpUntil(ctrl, [] { return false; }, 100ms) == false;
    }

    testsupport::UnitOnPty unit;
    RecordingSite site;
    CTaviCtrl ctrl{&site};
};

TEST_F(CtrlUnitTest, ConnectBringsTheCountsAndThenTheControlIsNotBusy) {
    unit.Command("counts 2 1 3");
    ASSERT_TRUE(unit.WaitIdle());
    ASSERT_EQ(ctrl.Connect(unit.SlavePath().c_str()), 0);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.IsBusy() == 0; }));
    EXPECT_EQ(ctrl.MissedCalls(), 3);
    EXPECT_EQ(ctrl.MissedIncoming(), 2);
    EXPECT_EQ(ctrl.MissedOutgoing(), 1);
    EXPECT_EQ(ctrl.MissedLost(), 3);
    EXPECT_EQ(ctrl.ComPort(), unit.SlavePath());
    EXPECT_TRUE(site.events.empty());
}

TEST_F(CtrlUnitTest, IncomingCallRaisesPhoneNumberChangedAndFillsSlotZero) {
    ConnectReady();
    unit.Command("ring 01234567 JOHN SMITH");
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return !site.events.empty(); }));
    EXPECT_EQ(site.TakeEvents(), Events{"PhoneNumberChanged 901234567"});
    EXPECT_EQ(ctrl.PhoneNumber(0), "901234567");
    EXPECT_EQ(ctrl.CallName(0), "JOHN SMITH");
    EXPECT_EQ(ctrl.CallTime(0), "14-05 15-MAR");

    unit.Command("withheld");
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return !site.events.empty(); }));
    EXPECT_EQ(site.TakeEvents(), Events{"PhoneNumberChanged Number Withheld"});
}

TEST_F(CtrlUnitTest, HookAndStatusFramesRaiseTheirEvents) {
    ConnectReady();
    unit.Command("offhook");
    unit.Command(RawStatus(1u << 6, 0xFF));  // code 7: the control's line goes off hook
    unit.Command(RawStatus(1u << 5, 0xFF));  // code 6: back on hook
    unit.Command("onhook");
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return Contains(site.events, "EventChanged 27"); }));
    EXPECT_EQ(site.TakeEvents(), (Events{"EventChanged 5", "StatusChanged 1", "EventChanged 7", "StatusChanged 0",
                                         "EventChanged 6", "EventChanged 27"}));
}

TEST_F(CtrlUnitTest, DialledDigitsRaiseDialedCharWithoutEventChanged) {
    ConnectReady();
    unit.Command("dial 50");
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return site.events.size() >= 2; }));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(site.TakeEvents(), (Events{"DialedChar 5", "DialedChar 0"}));
}

// The unit acknowledges both frames; the host hears of each answer once.
TEST_F(CtrlUnitTest, TheUnitsAnswersToDialAndHangupAreRaised) {
    ConnectReady();
    ASSERT_EQ(ctrl.Dial(""), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return !site.answers.empty(); }));
    EXPECT_EQ(site.answers, std::vector<std::string>{"DialAnswered 0"});
    ASSERT_EQ(ctrl.Hangup(), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return site.answers.size() == 2; }));
    EXPECT_EQ(site.answers.back(), "HangupAnswered 0");
}

TEST_F(CtrlUnitTest, DialAndHangupFramesGoOnTheWire) {
    ConnectReady();
    EXPECT_EQ(ctrl.Dial("0123"), 0);
    const std::vector<std::uint8_t> dial = {0x12, 0x07, 0x90, 0xB8, 0x0B, 0x30, 0x31, 0x32, 0x33, 0xCE};
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return unit.PcSent(dial); }));
    // The unit acknowledges the dial, then reports that it holds the line
    // (status bit 9), which the control passes on as event 10.
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return Contains(site.events, "EventChanged 10"); }));
    EXPECT_EQ(ctrl.Hangup(), 0);
    const std::vector<std::uint8_t> hangup = {0x1B, 0x91};
    EXPECT_TRUE(PumpUntil(ctrl, [&] { return unit.PcSent(hangup); }));
    EXPECT_EQ(ctrl.Status(), 0);
    EXPECT_EQ(site.events, Events{"EventChanged 10"});
}

TEST_F(CtrlUnitTest, GetMissedCallsReadsEveryKeptCallAndSaysWhenItIsDone) {
    unit.Command("store 0111 ALICE");
    unit.Command("store 0222 BOB");
    ConnectReady();
    ASSERT_EQ(ctrl.MissedCalls(), 2);
    EXPECT_EQ(ctrl.GetMissedCalls(), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return Contains(site.events, "KeptCallsRead 0"); }));
    EXPECT_EQ(site.events, (Events{"KeptCallArrived 1", "KeptCallArrived 2", "KeptCallsRead 0"}));
    EXPECT_EQ(ctrl.PhoneNumber(1), "0111");
    EXPECT_EQ(ctrl.CallName(1), "ALICE");
    EXPECT_EQ(ctrl.PhoneNumber(2), "0222");
    EXPECT_EQ(ctrl.CallName(2), "BOB");
}

TEST_F(CtrlUnitTest, TwelveKeptCallsAllArriveAndASecondReadFindsTheNewOnes) {
    for (int i = 1; i <= 12; ++i) unit.Command("store 55" + std::to_string(100 + i));
    ConnectReady();
    EXPECT_EQ(ctrl.GetMissedCalls(), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return Contains(site.events, "KeptCallsRead 0"); }));
    EXPECT_EQ(ctrl.PhoneNumber(1), "55101");
    EXPECT_EQ(ctrl.PhoneNumber(12), "55112");
    EXPECT_TRUE(Contains(site.events, "KeptCallArrived 12"));

    site.TakeEvents();
    unit.Command("store 0333 CAROL");
    ASSERT_TRUE(unit.WaitIdle());
    EXPECT_EQ(ctrl.GetMissedCalls(), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return Contains(site.events, "KeptCallsRead 0"); }));
    EXPECT_EQ(site.events, (Events{"KeptCallArrived 1", "KeptCallsRead 0"}));
    EXPECT_EQ(ctrl.PhoneNumber(1), "0333");
}

TEST(CtrlUnitFailure, PortThatCannotBeOpenedFailsTheControlOnceDispatched) {
    RecordingSite site;
    CTaviCtrl ctrl(&site);
    EXPECT_EQ(ctrl.Connect("/nonexistent/ttyT"), -1);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.MissedCalls() == -1; }));
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.Connect("/nonexistent/ttyT"), 240);
    EXPECT_TRUE(site.events.empty());

    // Why, for a host that asks: the port's report with the system's reason,
    // then the link's code text.
    const auto open = ctrl.TakeDeviceError();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(DescribeDeviceError(*open), "CreateFile returned invalid handle: No such file or directory (errno 2)");
    const auto code = ctrl.TakeDeviceError();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(DescribeDeviceError(*code), ">2<");
    EXPECT_FALSE(ctrl.TakeDeviceError().has_value());
}

// The control's links make their ports on the platform handed to its
// factory; a driver refusing the line settings shows its reason in the
// control's report.
TEST(CtrlUnitFailure, RefusedLineSettingsFailTheControlWithTheSystemsReason) {
    testsupport::UnitOnPty unit;
    FaultyPlatform platform;
    platform.FailCall(Op::SetAttributes, 0, EIO);
    RecordingSite site;
    CTaviCtrl ctrl(&site, DeviceLinkFactory(platform));
    EXPECT_EQ(ctrl.Connect(unit.SlavePath().c_str()), 0);
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.MissedCalls() == -1; }));
    EXPECT_EQ(platform.Calls(Op::Open), 1);
    const auto error = ctrl.TakeDeviceError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text, "SetCommState");
    EXPECT_EQ(error->osError, EIO);
    EXPECT_EQ(DescribeDeviceError(*error), "SetCommState: Input/output error (errno 5)");
    ctrl.Disconnect();
}

TEST(CtrlUnitFailure, NoAnswerToTheClockFailsTheControlAfterFiveSeconds) {
    testsupport::UnitOnPty silent({.answering = false});
    RecordingSite site;
    CTaviCtrl ctrl(&site);
    ASSERT_EQ(ctrl.Connect(silent.SlavePath().c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.MissedCalls() == -1; }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4500ms);
    EXPECT_EQ(ctrl.Connect(silent.SlavePath().c_str()), 240);
}

TEST(CtrlUnitLifetime, ControlDestroyedWhileTheUnitIsTalking) {
    testsupport::UnitOnPty unit;
    {
        RecordingSite site;
        CTaviCtrl ctrl(&site);
        ASSERT_EQ(ctrl.Connect(unit.SlavePath().c_str()), 0);
        ASSERT_TRUE(PumpUntil(ctrl, [&] { return ctrl.IsBusy() == 0; }));
        unit.Command("dial 0123456789");
        unit.Command("ring 0123 X");
        ASSERT_TRUE(PumpUntil(ctrl, [&] { return !site.events.empty(); }));
        // Gone with events still arriving and queued: the link stops first,
        // then the queue frees what it holds.
    }
    // Nothing of the first control holds the port or the unit any more: a
    // second control connects and hears the next call.
    RecordingSite site;
    CTaviCtrl again(&site);
    ASSERT_EQ(again.Connect(unit.SlavePath().c_str()), 0);
    unit.Command("ring 0456 Y");
    EXPECT_TRUE(PumpUntil(again, [&] { return Contains(site.events, "PhoneNumberChanged 0456"); }))
        << ::testing::PrintToString(site.events);
}

}  // namespace
