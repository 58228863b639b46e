/*
 * Tests the control against a scripted link: ScriptedFactory builds links that record in
 * LinkScript what the control asks of them, such as the port, clock calls, dials, hangups and
 * record requests, and that return results the test sets there. Deliver, DeliverCounts and
 * DeliverRecord hand the control notices as a link would post them, and RecordingSite stands in
 * for the host by collecting raised events, answers, redraws and dialogs. Most tests first reach
 * Ready through Connect and a counts notice, then check return codes, reported status and what was
 * raised. Tests that need timers or posted messages drive them through MessageFd and
 * DispatchMessages, as a host's event loop would.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control/automation/Resources.h"
#include "control/link/LinkProtocol.h"
#include "tests/automation/ctrl/CtrlTestSupport.h"

namespace {

using Events = std::vector<std::string>;

// Members are built in order, so the control is made after the script and site it points at and is
// destroyed before them.
class TaviCtrlTest : public ::testing::Test {
protected:
    // Connects and lets the counters arrive, so the control is Ready.
    void ConnectReady(std::uint8_t incoming = 0, std::uint8_t outgoing = 0, std::uint8_t lost = 0) {
        // Connect only starts the work; the counts notice is what brings the control to Ready, and
        // clearing the site afterwards keeps Connect's own effects out of each test's
        // expectations.
        ASSERT_EQ(ctrl.Connect("COM1"), 0);
        DeliverCounts(ctrl, incoming, outgoing, lost);
        ASSERT_EQ(ctrl.IsBusy(), 0);
        site.TakeEvents();
        site.redraws = site.modified = 0;
    }
    // Hands an error notice straight to the control; 15 is the text's length, passed as the
    // payload size.
    void Fail() { ctrl.OnDeviceError(MakeTextNotice("Command Timeout"), 15); }

    LinkScript script;
    RecordingSite site;
    CTaviCtrl ctrl{&site, ScriptedFactory(script)};
};

// ---- a new control ----------------------------------------------------------

TEST_F(TaviCtrlTest, NewControlAnswersLikeAClosedOne) {
    // A control that was never connected reports its status code 1 through every counter, refuses
    // Dial and GetMissedCalls with it, and makes no link.
    EXPECT_EQ(ctrl.Status(), 0);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.MissedCalls(), 1);  // the status code of a closed control
    EXPECT_EQ(ctrl.MissedLost(), 1);
    EXPECT_EQ(ctrl.MissedIncoming(), 1);
    EXPECT_EQ(ctrl.MissedOutgoing(), 1);
    EXPECT_EQ(ctrl.GetMissedCalls(), 1);
    EXPECT_EQ(ctrl.Dial("123"), 1);
    EXPECT_EQ(ctrl.PhoneNumber(0), "");
    EXPECT_EQ(ctrl.ComPort(), "");
    EXPECT_EQ(ctrl.Hangup(), 1);  // no device link
    EXPECT_EQ(ctrl.CurrentIconId(), IDI_ON_HOOK);
    EXPECT_EQ(ctrl.BackColor(), 0x8000000Fu);
    EXPECT_EQ(script.linksMade, 0);
    EXPECT_TRUE(script.dialled.empty());
}

// ---- Connect ------------------------------------------------------------------

TEST_F(TaviCtrlTest, ConnectIsBusyUntilTheCountersArrive) {
    // Connect opens the named port and sends the clock command once, but the control stays busy,
    // holding code 6, and ComPort stays empty until the counts arrive.
    EXPECT_EQ(ctrl.Connect("COM3"), 0);
    EXPECT_EQ(script.portName, "COM3");
    EXPECT_TRUE(script.opened);
    EXPECT_EQ(script.clockCalls, 1);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.MissedCalls(), 6);  // awaiting the counters
    EXPECT_EQ(ctrl.ComPort(), "");

    DeliverCounts(ctrl, 2, 1, 4);
    EXPECT_TRUE(site.events.empty());  // the counters raise no event
    EXPECT_EQ(ctrl.IsBusy(), 0);
    // MissedCalls is incoming plus outgoing, 2 + 1 = 3, while lost calls are reported apart.
    EXPECT_EQ(ctrl.MissedCalls(), 3);
    EXPECT_EQ(ctrl.MissedIncoming(), 2);
    EXPECT_EQ(ctrl.MissedOutgoing(), 1);
    EXPECT_EQ(ctrl.MissedLost(), 4);
    EXPECT_EQ(ctrl.ComPort(), "COM3");
}

TEST_F(TaviCtrlTest, ConnectRetriesTheClockCommand) {
    // Five results of 6 and then the script's default: Connect keeps sending the clock command
    // while it gets 6, so 5 + 1 = 6 calls.
    script.clockResults = {6, 6, 6, 6, 6};
    EXPECT_EQ(ctrl.Connect("COM1"), 0);
    EXPECT_EQ(script.clockCalls, 6);
}

// With every clock call answering 1, Connect stops after 101 calls and returns -1; counts
// delivered later set the counters but do not bring Ready.
TEST_F(TaviCtrlTest, ConnectGivesUpAfter101ClockAttempts) {
    script.clockDefault = 1;  // the port never opened
    EXPECT_EQ(ctrl.Connect("COM9"), -1);
    EXPECT_EQ(script.clockCalls, 101);
    DeliverCounts(ctrl, 0, 0, 0);
    EXPECT_EQ(ctrl.IsBusy(), 1);  // the busy mark stays
    EXPECT_EQ(ctrl.MissedCalls(), 0);

    // Once the link's error message is handled the control has failed for good.
    Fail();
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.MissedCalls(), -1);
    EXPECT_EQ(ctrl.Connect("COM9"), 240);
}

// A 300-character name is cut to 255 before it reaches the link, and ComPort reports the cut name
// once Ready.
TEST_F(TaviCtrlTest, ConnectTextIsCutTo255Characters) {
    const std::string port(300, 'p');
    EXPECT_EQ(ctrl.Connect(port.c_str()), 0);
    EXPECT_EQ(script.portName, std::string(255, 'p'));
    DeliverCounts(ctrl, 0, 0, 0);
    EXPECT_EQ(ctrl.ComPort(), std::string(255, 'p'));
}

// A factory that returns no link makes Connect fail with -1 and leaves the control busy.
TEST_F(TaviCtrlTest, ConnectWithoutAnyLinkFails) {
    CTaviCtrl noLink(&site, [](LinkOwner*) { return std::unique_ptr<LinkDriver>(); });
    EXPECT_EQ(noLink.Connect("COM1"), -1);
    EXPECT_EQ(noLink.IsBusy(), 1);
}

// A second Connect while Ready closes and destroys the first link and makes a new one, yet the
// machine is left Closed with code 1.
TEST_F(TaviCtrlTest, SecondConnectWhileReadyLeavesTheControlClosed) {
    ConnectReady();
    EXPECT_EQ(ctrl.Connect("COM2"), 0);
    EXPECT_EQ(script.linksMade, 2);
    EXPECT_EQ(script.linksAlive, 1);  // the old link was closed and destroyed
    EXPECT_EQ(script.closeCalls, 1);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Closed);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.MissedCalls(), 1);
    // Notifications through the new link still raise events.
    Deliver(ctrl, 7);
    EXPECT_EQ(site.TakeEvents(), (Events{"StatusChanged 1", "EventChanged 7"}));
}

// ---- Disconnect -----------------------------------------------------------------

TEST_F(TaviCtrlTest, DisconnectClosesAndDestroysTheLink) {
    // Disconnect closes and destroys the link and marks the status -1 with the off-hook icon,
    // raising nothing and asking for no redraw; Hangup then finds no link and returns 1.
    ConnectReady();
    EXPECT_EQ(ctrl.Disconnect(), 0);
    EXPECT_EQ(script.closeCalls, 1);
    EXPECT_EQ(script.linksAlive, 0);
    EXPECT_EQ(ctrl.Status(), -1);
    EXPECT_EQ(ctrl.CurrentIconId(), IDI_OFF_HOOK);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Closed);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_TRUE(site.events.empty());
    EXPECT_EQ(site.redraws, 0);
    EXPECT_EQ(ctrl.Hangup(), 1);
    EXPECT_EQ(ctrl.Connect("COM1"), 0);  // a closed control connects again
}

// With no link there is nothing to close, yet the status still becomes -1 and the machine Closed.
TEST_F(TaviCtrlTest, DisconnectWithoutLink) {
    EXPECT_EQ(ctrl.Disconnect(), 0);
    EXPECT_EQ(ctrl.Status(), -1);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Closed);
    EXPECT_EQ(script.closeCalls, 0);
}

TEST_F(TaviCtrlTest, DestroyingTheControlDisconnects) {
    {
        // Leaving the scope must close the link and free the notice that is still queued, without
        // raising its event on the shared site.
        CTaviCtrl other(&site, ScriptedFactory(script));
        other.Connect("COM1");
        // A message still queued when the control goes is freed with it.
        other.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(5), 0);
    }
    EXPECT_EQ(script.closeCalls, 1);
    EXPECT_EQ(script.linksAlive, 0);
    EXPECT_TRUE(site.events.empty());
}

// ---- Dial and Hangup ----------------------------------------------------------

TEST_F(TaviCtrlTest, DialSendsTheNumberAndTakesTheLineOffHook) {
    // A dial the link takes sets status 1, puts the number in slot 0 and switches to the off-hook
    // icon with one redraw and one modified mark, but raises no event.
    ConnectReady();
    EXPECT_EQ(ctrl.Dial("0123"), 0);
    EXPECT_EQ(script.dialled, std::vector<std::string>{"0123"});
    EXPECT_EQ(ctrl.Status(), 1);
    EXPECT_EQ(ctrl.PhoneNumber(0), "0123");
    EXPECT_EQ(ctrl.CurrentIconId(), IDI_OFF_HOOK);
    EXPECT_EQ(site.redraws, 1);
    EXPECT_EQ(site.modified, 1);
    EXPECT_TRUE(site.events.empty());
}

// A 256-character number is cut to 255 characters both on the link and in slot 0.
TEST_F(TaviCtrlTest, DialTextIsCutTo255Characters) {
    ConnectReady();
    const std::string number(256, '7');
    EXPECT_EQ(ctrl.Dial(number.c_str()), 0);
    EXPECT_EQ(script.dialled.at(0), std::string(255, '7'));
    EXPECT_EQ(ctrl.PhoneNumber(0), std::string(255, '7'));
}

// Before the counts arrive the control refuses with its code 6 and the link is never asked to
// dial.
TEST_F(TaviCtrlTest, DialWhileAwaitingCountersSendsNothing) {
    ASSERT_EQ(ctrl.Connect("COM1"), 0);
    EXPECT_EQ(ctrl.Dial("0123"), 6);
    EXPECT_TRUE(script.dialled.empty());
    EXPECT_EQ(ctrl.Status(), 0);
}

// Hangup clears slot 0 and undoes what Dial set, again with one redraw and one modified mark and
// no event.
TEST_F(TaviCtrlTest, HangupClearsTheNumberAndPutsTheLineOnHook) {
    ConnectReady();
    ctrl.Dial("0123");
    site.redraws = site.modified = 0;
    EXPECT_EQ(ctrl.Hangup(), 0);
    EXPECT_EQ(script.hangups, 1);
    EXPECT_EQ(ctrl.Status(), 0);
    EXPECT_EQ(ctrl.PhoneNumber(0), "");
    EXPECT_EQ(ctrl.CurrentIconId(), IDI_ON_HOOK);
    EXPECT_EQ(site.redraws, 1);
    EXPECT_EQ(site.modified, 1);
    EXPECT_TRUE(site.events.empty());
}

// When the link's dial returns 6, Dial passes the 6 on and leaves status, slot 0 and the drawing
// as they were.
TEST_F(TaviCtrlTest, ADialTheLinkDoesNotTakeLeavesTheLineAsItWas) {
    ConnectReady();
    script.dialResult = 6;
    EXPECT_EQ(ctrl.Dial("0123"), 6);
    EXPECT_EQ(ctrl.Status(), 0);
    EXPECT_EQ(ctrl.PhoneNumber(0), "");
    EXPECT_EQ(site.redraws, 0);
}

// The unit's answers as the link posts them: the command's code and 0
// acknowledged, 1 refused, 2 none.
void Answer(CTaviCtrl& ctrl, std::uint8_t command, std::uint8_t answer) {
    // The payload is the command byte followed by the answer byte, delivered as a command-answer
    // notice.
    const std::uint8_t payload[2] = {command, answer};
    Deliver(ctrl, DEVICE_EVENT_COMMAND_ANSWER, payload, sizeof payload);
}

// Each case lists the answers the unit gives after one Hangup: a refusal (1) or no answer (2)
// makes the control send the hangup frame again, and an acknowledgement (0) ends it with
// HangupAnswered 0. After kHangupTries frames without one, it raises the last answer it got, so 2,
// 1, 2, 2 ends with HangupAnswered 2.
TEST(TaviCtrlHangup, IsSentAgainUntilAcknowledged) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> answers;
        int framesSent;
        std::vector<std::string> raised;
    };
    const std::vector<Case> cases = {
        {"acknowledged at once", {0}, 1, {"HangupAnswered 0"}},
        {"refused, then acknowledged", {1, 0}, 2, {"HangupAnswered 0"}},
        {"no answer twice, then acknowledged", {2, 2, 0}, 3, {"HangupAnswered 0"}},
        {"never acknowledged: given up after the last try", {2, 1, 2, 2}, CTaviCtrl::kHangupTries,
         {"HangupAnswered 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkScript script;
        RecordingSite site;
        CTaviCtrl ctrl{&site, ScriptedFactory(script)};
        ASSERT_EQ(ctrl.Connect("COM1"), 0);
        DeliverCounts(ctrl, 0, 0, 0);
        ASSERT_EQ(ctrl.Hangup(), 0);
        for (std::uint8_t answer : c.answers) Answer(ctrl, CMD_HANGUP, answer);
        EXPECT_EQ(script.hangups, c.framesSent);
        EXPECT_EQ(site.answers, c.raised);
        // Once the hangup has ended, a further answer is not matched to anything and raises
        // nothing.
        Answer(ctrl, CMD_HANGUP, 0);  // a late answer after the end raises nothing more
        EXPECT_EQ(site.answers, c.raised);
        EXPECT_TRUE(site.events.empty() || site.events.back().rfind("Hangup", 0) != 0);
    }
}

// A dial answer is raised at once as DialAnswered with the answer byte.
TEST_F(TaviCtrlTest, DialAnswersAreRaisedAsTheyCome) {
    ConnectReady();
    ASSERT_EQ(ctrl.Dial("0123"), 0);
    Answer(ctrl, CMD_DIAL, 1);
    EXPECT_EQ(site.answers, std::vector<std::string>{"DialAnswered 1"});
    EXPECT_TRUE(site.events.empty()) << "an answer is no EventChanged";
}

// ---- failure --------------------------------------------------------------------

TEST_F(TaviCtrlTest, AnErrorMessageFailsTheControlForGood) {
    // An error notice moves the control to Failed: the handler returns 0 and raises nothing, every
    // counter and command then reports -1, and Connect yields 240 without making a link.
    ConnectReady(2, 1, 0);
    EXPECT_EQ(ctrl.OnDeviceError(MakeTextNotice(">2<"), 3), 0);
    EXPECT_TRUE(site.events.empty());  // the text is dropped, nothing is raised
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.Dial("1"), -1);
    EXPECT_EQ(ctrl.GetMissedCalls(), -1);
    EXPECT_EQ(ctrl.MissedCalls(), -1);
    EXPECT_EQ(ctrl.MissedLost(), -1);
    EXPECT_EQ(ctrl.MissedIncoming(), -1);
    EXPECT_EQ(ctrl.MissedOutgoing(), -1);
    EXPECT_EQ(ctrl.ComPort(), "");
    EXPECT_EQ(ctrl.Connect("COM1"), 240);
    EXPECT_TRUE(script.dialled.empty());
    EXPECT_EQ(script.linksMade, 1);

    // Notifications and events go on as before.
    Deliver(ctrl, 7);
    EXPECT_EQ(site.TakeEvents(), (Events{"StatusChanged 1", "EventChanged 7"}));
    // Disconnect does not leave Failed: the counters still read -1 afterwards.
    ctrl.Disconnect();
    EXPECT_EQ(ctrl.MissedCalls(), -1);
}

// The control drops the reports for its own work, but keeps each one, with
// the system's reason beside its unchanged text, for a host that asks.
TEST_F(TaviCtrlTest, ErrorReportsWaitForTheHostWithTheirReasons) {
    ConnectReady();
    EXPECT_FALSE(ctrl.TakeDeviceError().has_value());
    // The second argument is the text's length: 12 for "SetCommState" and 21 for the closing text
    // with its line end.
    ctrl.OnDeviceError(MakeTextNotice("SetCommState", EIO), 12);
    ctrl.OnDeviceError(MakeTextNotice("Error closing port.\r\n"), 21);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Failed);
    EXPECT_TRUE(site.events.empty());

    struct Expected {
        const char* text;
        int osError;
        const char* described;
    };
    // DescribeDeviceError adds the system's message and errno only when osError is non-zero; with
    // 0 the text is handed back unchanged.
    const Expected expected[] = {
        {"SetCommState", EIO, "SetCommState: Input/output error (errno 5)"},
        {"Error closing port.\r\n", 0, "Error closing port.\r\n"},
    };
    for (const Expected& e : expected) {
        const auto error = ctrl.TakeDeviceError();
        ASSERT_TRUE(error.has_value()) << e.text;
        EXPECT_EQ(error->text, e.text);
        EXPECT_EQ(error->osError, e.osError);
        EXPECT_EQ(DescribeDeviceError(*error), e.described);
    }
    EXPECT_FALSE(ctrl.TakeDeviceError().has_value()) << "each is handed out once";
}

// A host that never asks costs a bounded number of reports, and one that
// asks late still finds the first, which is the cause.
TEST_F(TaviCtrlTest, KeptErrorReportsAreBoundedAndTheFirstStay) {
    ConnectReady();
    // Five more reports are posted than are kept; the later ones are dropped rather than the
    // earliest, so taking all of them yields report 0 through report kKeptDeviceErrors − 1.
    const std::size_t posted = CTaviCtrl::kKeptDeviceErrors + 5;
    for (std::size_t i = 0; i < posted; ++i) {
        const std::string text = "report " + std::to_string(i);
        ctrl.OnDeviceError(MakeTextNotice(text, static_cast<std::int32_t>(i)), static_cast<std::uint32_t>(text.size()));
    }
    std::vector<std::string> taken;
    while (const auto error = ctrl.TakeDeviceError()) taken.push_back(error->text);
    ASSERT_EQ(taken.size(), CTaviCtrl::kKeptDeviceErrors);
    EXPECT_EQ(taken.front(), "report 0");
    EXPECT_EQ(taken.back(), "report " + std::to_string(CTaviCtrl::kKeptDeviceErrors - 1));

    // Taking the kept reports frees their room, so a new one is kept again.
    ctrl.OnDeviceError(MakeTextNotice("PurgeComm", EIO), 9);
    const auto later = ctrl.TakeDeviceError();
    ASSERT_TRUE(later.has_value()) << "room again once the host has taken them";
    EXPECT_EQ(later->text, "PurgeComm");
}

// A null notice is answered with 5 by each of the three handlers and leaves the control Ready.
TEST_F(TaviCtrlTest, MessagesWithoutNoticeAnswerFiveAndChangeNothing) {
    ConnectReady();
    EXPECT_EQ(ctrl.OnDeviceInfo(nullptr, 0), 5);
    EXPECT_EQ(ctrl.OnDeviceError(nullptr, 0), 5);
    EXPECT_EQ(ctrl.OnDeviceEvent(nullptr, 0), 5);
    EXPECT_EQ(ctrl.IsBusy(), 0);
    EXPECT_TRUE(site.events.empty());
}

TEST_F(TaviCtrlTest, InfoMessagePassesThroughWithoutEffect) {
    ConnectReady();
    // An info notice returns 0 and changes neither the state nor the busy mark.
    EXPECT_EQ(ctrl.OnDeviceInfo(MakeTextNotice("hello"), 5), 0);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Ready);
    EXPECT_EQ(ctrl.IsBusy(), 0);
    EXPECT_TRUE(site.events.empty());
}

// ---- notifications ------------------------------------------------------------

TEST_F(TaviCtrlTest, OffHookTwiceRaisesStatusChangedOnlyOnce) {
    // StatusChanged is raised only when the hook state changes: 7 sets status 1 the first time, a
    // repeated 7 raises only EventChanged, and 6 puts status back to 0.
    ConnectReady();
    Deliver(ctrl, 7);
    EXPECT_EQ(site.TakeEvents(), (Events{"StatusChanged 1", "EventChanged 7"}));
    Deliver(ctrl, 7);
    EXPECT_EQ(site.TakeEvents(), (Events{"EventChanged 7"}));
    Deliver(ctrl, 6);
    EXPECT_EQ(site.TakeEvents(), (Events{"StatusChanged 0", "EventChanged 6"}));
    EXPECT_EQ(ctrl.Status(), 0);
    EXPECT_EQ(ctrl.IsBusy(), 0);
    EXPECT_EQ(site.redraws, 0);  // the icon follows at the next paint
}

// Each listed code other than 0 is raised as EventChanged with its number and leaves status 0;
// code 0 raises nothing.
TEST_F(TaviCtrlTest, StatusEventsByCode) {
    struct Case {
        std::int32_t code;
        Events events;
    };
    const Case cases[] = {
        {1, {"EventChanged 1"}},   {5, {"EventChanged 5"}},   {8, {"EventChanged 8"}},
        {27, {"EventChanged 27"}}, {29, {"EventChanged 29"}}, {0, {}},
        {33, {"EventChanged 33"}},
    };
    ConnectReady();
    for (const Case& c : cases) {
        Deliver(ctrl, c.code);
        EXPECT_EQ(site.TakeEvents(), c.events) << "code " << c.code;
        EXPECT_EQ(ctrl.Status(), 0) << "code " << c.code;
        EXPECT_EQ(ctrl.IsBusy(), 0) << "code " << c.code;
    }
}

TEST_F(TaviCtrlTest, DialledCharacterRaisesDialedCharOnly) {
    ConnectReady();
    // 0x35 is the character '5', which DialedChar carries as it came.
    const std::uint8_t five = 0x35;
    Deliver(ctrl, DEVICE_EVENT_DIGIT, &five, 1);
    EXPECT_EQ(site.TakeEvents(), (Events{"DialedChar 5"}));
    EXPECT_EQ(ctrl.IsBusy(), 0);
    Deliver(ctrl, DEVICE_EVENT_DIGIT, nullptr, 0);  // no character came: nothing to raise
    EXPECT_TRUE(site.TakeEvents().empty());
}

// A live record fills slot 0, one text per field, and raises PhoneNumberChanged with its number; a
// second live record replaces every field, so the name empties when only the withheld-name text is
// given.
TEST_F(TaviCtrlTest, LiveCallGoesToSlotZeroAndRaisesPhoneNumberChanged) {
    ConnectReady();
    DeliverRecord(ctrl, MakeRecord(RECORD_KIND_LIVE, {"901234567", "14-05 15-MAR", "ACME LTD", "", "3 messages"}));
    EXPECT_EQ(site.TakeEvents(), (Events{"PhoneNumberChanged 901234567"}));
    EXPECT_EQ(ctrl.PhoneNumber(0), "901234567");
    EXPECT_EQ(ctrl.CallTime(0), "14-05 15-MAR");
    EXPECT_EQ(ctrl.CallName(0), "ACME LTD");
    EXPECT_EQ(ctrl.CallNoName(0), "");
    EXPECT_EQ(ctrl.CallMessagesNumber(0), "3 messages");
    EXPECT_EQ(ctrl.IsBusy(), 0);

    DeliverRecord(ctrl, MakeRecord(RECORD_KIND_LIVE, {"Number Withheld", "", "", "Name Withheld", ""}));
    EXPECT_EQ(site.TakeEvents(), (Events{"PhoneNumberChanged Number Withheld"}));
    EXPECT_EQ(ctrl.CallName(0), "");
    EXPECT_EQ(ctrl.CallNoName(0), "Name Withheld");
    EXPECT_EQ(ctrl.PhoneNumber(1), "");  // no record read back yet
}

TEST_F(TaviCtrlTest, TextFieldsWithoutTerminatorStopAtTheirFieldEnd) {
    ConnectReady();
    CallRecord r{};
    // With every byte 'x' there is no terminator, so each text is read only to its field's width:
    // 25 for the time, 32 for the number, 31 for the name, 18 for the withheld-name text and 31
    // for the messages.
    std::memset(r.bytes, 'x', sizeof r.bytes);
    r.SetKind(RECORD_KIND_LIVE);
    DeliverRecord(ctrl, r);
    EXPECT_EQ(ctrl.CallTime(0), std::string(25, 'x'));
    EXPECT_EQ(ctrl.PhoneNumber(0), std::string(32, 'x'));
    EXPECT_EQ(ctrl.CallName(0), std::string(31, 'x'));
    EXPECT_EQ(ctrl.CallNoName(0), std::string(18, 'x'));
    EXPECT_EQ(ctrl.CallMessagesNumber(0), std::string(31, 'x'));
}

TEST_F(TaviCtrlTest, PayloadsShorterThanTheirRecordAreDropped) {
    ConnectReady(1, 1, 1);
    const CallRecord r = MakeRecord(RECORD_KIND_LIVE, {"123", "", "", "", ""});
    // A call payload one byte short and a two-byte counts payload are both ignored: no event, slot
    // 0 stays empty, and MissedCalls keeps 1 + 1 = 2 from ConnectReady.
    Deliver(ctrl, DEVICE_EVENT_CALL, r.bytes, CALL_RECORD_SIZE - 1);
    const std::uint8_t twoCounts[2] = {9, 9};
    Deliver(ctrl, DEVICE_EVENT_COUNTS, twoCounts, 2);
    EXPECT_TRUE(site.events.empty());
    EXPECT_EQ(ctrl.PhoneNumber(0), "");
    EXPECT_EQ(ctrl.MissedCalls(), 2);
}

// A read of the kept calls begun, the unit's counts in: what the test then
// delivers are the records the read asked for.
class KeptCallRead : public TaviCtrlTest {
protected:
    // GetMissedCalls begins a read by asking for the counts again, seen as one more clock call;
    // the counts delivered next say how many records the read will request.
    void StartRead(std::uint8_t incoming, std::uint8_t outgoing = 0) {
        const int clocks = script.clockCalls;
        ASSERT_EQ(ctrl.GetMissedCalls(), 0);
        EXPECT_EQ(script.clockCalls, clocks + 1) << "each read asks for the counts afresh";
        DeliverCounts(ctrl, incoming, outgoing, 0);
    }
    void DeliverKept(const std::string& number) {
        // The time and name are built from the number, so each slot can be matched with its own
        // record.
        DeliverRecord(ctrl, MakeRecord(RECORD_KIND_STORED, {number, "time" + number, "name" + number, "", ""}));
    }
    // Runs the control's timers for a while, as the host's loop would.
    void Pump(std::chrono::milliseconds limit, const std::function<bool()>& done = [] { return false; }) {
        // Each pass waits up to 20 ms on the control's descriptor and then dispatches whatever
        // timers or messages are due.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{ctrl.MessageFd(), POLLIN, 0};
            poll(&p, 1, 20);
            ctrl.DispatchMessages();
        }
    }
    bool Raised(const std::string& event) const {
        return std::find(site.events.begin(), site.events.end(), event) != site.events.end();
    }
};

TEST_F(KeptCallRead, EveryAnnouncedRecordArrivesAsAnEventInItsOwnSlotWithoutATenSlotLimit) {
    ConnectReady();  // the counts at connect said nothing was kept: the read asks again
    // 9 incoming and 3 outgoing announce 12 records; the control requests one, and each arrival
    // prompts the next, so 12 deliveries take 12 requests, fill slots 1 to 12 and end with
    // KeptCallsRead 0.
    StartRead(9, 3);
    EXPECT_EQ(script.requestCalls, 1);
    for (int i = 1; i <= 12; ++i) DeliverKept("num" + std::to_string(i));
    EXPECT_EQ(script.requestCalls, 12) << "one request per announced record, no more";
    Events expected;
    for (int i = 1; i <= 12; ++i) expected.push_back("KeptCallArrived " + std::to_string(i));
    expected.push_back("KeptCallsRead 0");
    EXPECT_EQ(site.events, expected);
    EXPECT_EQ(ctrl.IsBusy(), 0);
    for (std::int16_t slot = 1; slot <= 12; ++slot) {
        const std::string n = "num" + std::to_string(slot);
        EXPECT_EQ(ctrl.PhoneNumber(slot), n);
        EXPECT_EQ(ctrl.CallTime(slot), "time" + n);
        EXPECT_EQ(ctrl.CallName(slot), "name" + n);
    }
    EXPECT_EQ(ctrl.PhoneNumber(13), "");
    EXPECT_EQ(ctrl.PhoneNumber(0), "");  // the live call's slot is not touched
}

TEST_F(KeptCallRead, TheEndOfARead) {
    struct Case {
        const char* what;
        std::uint8_t announced;
        int delivered;        // records before the unit's empty answer (-1: none comes)
        Events expected;
        int requests;
    };
    // A record with an empty number ends a read early. Announcing 0 asks for nothing and reports
    // KeptCallsRead 1; announcing 3, getting one record and then an empty one, takes 2 requests
    // and reports 0.
    const std::vector<Case> cases = {
        {"the unit keeps none: no record is asked for", 0, -1, {"KeptCallsRead 1"}, 0},
        {"the unit has fewer than it announced", 3, 1, {"KeptCallArrived 1", "KeptCallsRead 0"}, 2},
        {"the unit has none left at once", 2, 0, {"KeptCallsRead 0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own script, site and control, so the requests and events counted
        // belong only to that case.
        LinkScript caseScript;
        RecordingSite caseSite;
        CTaviCtrl caseCtrl{&caseSite, ScriptedFactory(caseScript)};
        ASSERT_EQ(caseCtrl.Connect("COM1"), 0);
        DeliverCounts(caseCtrl, 0, 0, 0);
        ASSERT_EQ(caseCtrl.GetMissedCalls(), 0);
        DeliverCounts(caseCtrl, c.announced, 0, 0);
        for (int i = 0; i < c.delivered; ++i)
            DeliverRecord(caseCtrl, MakeRecord(RECORD_KIND_STORED, {"n" + std::to_string(i), "", "", "", ""}));
        if (c.delivered >= 0) DeliverRecord(caseCtrl, MakeRecord(RECORD_KIND_STORED, {"", "", "", "", ""}));
        EXPECT_EQ(caseSite.events, c.expected);
        EXPECT_EQ(caseScript.requestCalls, c.requests);
        EXPECT_EQ(caseCtrl.IsBusy(), 0);
    }
}

TEST_F(KeptCallRead, ASecondReadStartsANewBatch) {
    ConnectReady();
    StartRead(1);
    DeliverKept("old");
    ASSERT_EQ(ctrl.PhoneNumber(1), "old");
    site.TakeEvents();
    // A new read clears the slots of the one before, so slot 1 stays empty until the new record
    // comes.
    StartRead(1);
    EXPECT_EQ(ctrl.PhoneNumber(1), "");
    DeliverKept("new");
    EXPECT_EQ(ctrl.PhoneNumber(1), "new");
    EXPECT_EQ(site.events, (Events{"KeptCallArrived 1", "KeptCallsRead 0"}));
}

TEST_F(KeptCallRead, ReturnsAtOnceAndIsBusyOnlyWhileARecordIsAwaited) {
    ConnectReady();
    // GetMissedCalls returns at once; the control stays busy until the last announced record
    // arrives, and a second read meanwhile is refused with STATUS_CODE_BUSY.
    ASSERT_EQ(ctrl.GetMissedCalls(), 0);
    EXPECT_EQ(ctrl.IsBusy(), 1);
    EXPECT_EQ(ctrl.GetMissedCalls(), STATUS_CODE_BUSY);  // one read at a time
    DeliverCounts(ctrl, 2, 0, 0);
    DeliverKept("a");
    EXPECT_EQ(ctrl.IsBusy(), 1) << "the second record is awaited";
    DeliverKept("b");
    EXPECT_EQ(ctrl.IsBusy(), 0);
}

TEST_F(KeptCallRead, ARequestTheLinkRefusesIsSentAgainLater) {
    ConnectReady();
    // A request the link refuses with 6 is sent again from a timer, so the results 6, 6, 0 take
    // three calls while pumping, and none follow once one is taken.
    script.requestResults = {6, 6, 0};  // the link still awaits an earlier answer
    StartRead(1);
    EXPECT_EQ(script.requestCalls, 1);
    Pump(std::chrono::seconds(5), [&] { return script.requestCalls == 3; });
    EXPECT_EQ(script.requestCalls, 3);
    Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(script.requestCalls, 3) << "nothing is asked twice once sent";
}

// The unit stops answering: the read says so after ten seconds, and a record
// that comes later is still raised.
TEST_F(KeptCallRead, AnUnansweredReadTimesOutAndALateRecordIsStillKept) {
    ConnectReady();
    StartRead(2);
    // Pumping stops as soon as KeptCallsRead 3 is raised; the busy mark clears, yet a record that
    // comes afterwards still fills slot 1 and raises KeptCallArrived 1.
    Pump(std::chrono::seconds(15), [&] { return Raised("KeptCallsRead 3"); });
    EXPECT_EQ(site.TakeEvents(), (Events{"KeptCallsRead 3"}));
    EXPECT_EQ(ctrl.IsBusy(), 0);
    DeliverKept("late");
    EXPECT_EQ(site.events, (Events{"KeptCallArrived 1"}));
    EXPECT_EQ(ctrl.PhoneNumber(1), "late");
    EXPECT_EQ(script.requestCalls, 1) << "a read that gave up asks nothing more";
}

TEST_F(KeptCallRead, WithoutALinkOrWhileBusy) {
    // After Disconnect a read is refused again, and no clock command is sent beyond Connect's.
    EXPECT_EQ(ctrl.GetMissedCalls(), STATUS_CODE_CLOSED);  // a new control is busy with status 1
    ConnectReady();
    ctrl.Disconnect();
    EXPECT_NE(ctrl.GetMissedCalls(), 0);
    EXPECT_EQ(script.clockCalls, 1);  // only Connect's
}

// ---- the window -----------------------------------------------------------------

TEST_F(TaviCtrlTest, PostedMessagesAreHandledInOrderWhenTheHostDispatches) {
    ConnectReady();
    const std::uint8_t digit = '4';
    // The messages are posted from another thread and wait in the queue until DispatchMessages
    // runs on this one; one dispatch then handles all three in order and leaves the descriptor
    // unreadable.
    std::thread reader([&] {
        ctrl.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(7), 0);
        ctrl.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(DEVICE_EVENT_DIGIT, &digit, 1), 1);
        ctrl.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(6), 0);
    });
    reader.join();
    EXPECT_TRUE(site.events.empty());  // nothing runs until the host dispatches
    pollfd p{ctrl.MessageFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    ctrl.DispatchMessages();
    EXPECT_EQ(site.TakeEvents(),
              (Events{"StatusChanged 1", "EventChanged 7", "DialedChar 4", "StatusChanged 0", "EventChanged 6"}));
    EXPECT_EQ(poll(&p, 1, 0), 0);
}

// A host handler that throws ends that event only: the control is not left
// in the middle of it, and the next message is handled on the next dispatch.
// (The notice of the message that threw is freed too: LeakSanitizer.)
TEST_F(TaviCtrlTest, HandlerThatThrowsLeavesTheControlReady) {
    ConnectReady();
    const std::uint8_t digit = '4';
    // throwOn makes the host throw when DialedChar is raised; the exception leaves
    // DispatchMessages with the 7 still queued, so the descriptor stays readable and the next
    // dispatch handles it.
    site.throwOn = "DialedChar";
    ASSERT_TRUE(ctrl.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(DEVICE_EVENT_DIGIT, &digit, 1), 1));
    ASSERT_TRUE(ctrl.PostDeviceMessage(WM_DEVICE_EVENT, MakeNotice(7), 0));
    EXPECT_THROW(ctrl.DispatchMessages(), std::runtime_error);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Ready);
    EXPECT_EQ(site.TakeEvents(), Events{"DialedChar 4"});
    pollfd p{ctrl.MessageFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    ctrl.DispatchMessages();
    EXPECT_EQ(site.TakeEvents(), (Events{"StatusChanged 1", "EventChanged 7"}));
    EXPECT_EQ(ctrl.Disconnect(), 0);
    EXPECT_EQ(ctrl.Operation().State(), OperationState::Closed);
}

TEST_F(TaviCtrlTest, ErrorPostedAfterConnectFailsTheControlOnDispatch) {
    script.clockDefault = 1;
    // After the failed Connect the control still holds code 6; only dispatching the posted error
    // moves it to Failed.
    ASSERT_EQ(ctrl.Connect("COM1"), -1);
    ASSERT_TRUE(ctrl.PostDeviceMessage(WM_DEVICE_ERROR, MakeTextNotice(">2<"), 3));
    EXPECT_EQ(ctrl.MissedCalls(), 6);
    ctrl.DispatchMessages();
    EXPECT_EQ(ctrl.MissedCalls(), -1);
    EXPECT_EQ(ctrl.Connect("COM1"), 240);
}

TEST_F(TaviCtrlTest, OnlyTheThreeDeviceMessagesAreAccepted) {
    DeviceNotice* n = MakeNotice(1);
    // Both messages are refused, so the notice stays with the caller and is freed here.
    EXPECT_FALSE(ctrl.PostDeviceMessage(1024, n, 0));
    EXPECT_FALSE(ctrl.PostDeviceMessage(1028, n, 0));
    std::free(n->data);
    std::free(n);
}

// A link's command timer: armed on the control, fired by dispatch.
std::atomic<int> g_commandTimerFired{0};

TEST_F(TaviCtrlTest, LinkTimersFireOnDispatch) {
    g_commandTimerFired = 0;
    // The callback captures nothing, so it counts through the global; once it has fired on
    // dispatch, KillTimer is expected to find no timer left with that id.
    const std::uint32_t id = ctrl.SetTimer(10, [](std::uint32_t) { ++g_commandTimerFired; });
    ASSERT_NE(id, 0u);
    pollfd p{ctrl.MessageFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ctrl.DispatchMessages();
    EXPECT_EQ(g_commandTimerFired, 1);
    EXPECT_FALSE(ctrl.KillTimer(id));
}

// ---- painting, properties, About box --------------------------------------------

TEST_F(TaviCtrlTest, BackColorIsStoredAndResetToButtonFace) {
    // Setting the colour asks for one redraw and marks the control modified; ResetState puts back
    // DEFAULT_BACK_COLOR.
    ctrl.SetBackColor(0x00FF00u);
    EXPECT_EQ(ctrl.BackColor(), 0x00FF00u);
    EXPECT_EQ(site.redraws, 1);
    EXPECT_EQ(site.modified, 1);
    ctrl.ResetState();
    EXPECT_EQ(ctrl.BackColor(), DEFAULT_BACK_COLOR);
}

TEST_F(TaviCtrlTest, AboutBoxHandsTheAboutDialogToTheSite) {
    ctrl.AboutBox();
    EXPECT_EQ(site.dialogsShown, std::vector<int>{IDD_ABOUTBOX_TAVI});
    // With a null site AboutBox shows nothing, and a notification still sets the status.
    CTaviCtrl headless(nullptr, ScriptedFactory(script));
    headless.AboutBox();  // no site: nothing to show, nothing happens
    Deliver(headless, 7);
    EXPECT_EQ(headless.Status(), 1);
}

// String ids 1, 2 and 200 have texts and 3 has none. Each icon is read as XPM: its first string
// holds width, height, colour count and characters per pixel, the colour lines follow, and then
// comes one 32-character string for each row.
TEST(Resources, TextsDialogsAndIcons) {
    EXPECT_STREQ(LoadStringResource(1), "Tavi Control");
    EXPECT_STREQ(LoadStringResource(2), "Tavi Property Page");
    EXPECT_STREQ(LoadStringResource(200), "General");
    EXPECT_EQ(LoadStringResource(3), nullptr);

    const DialogResource* about = FindDialogResource(IDD_ABOUTBOX_TAVI);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->caption, "About Tavi Control");
    EXPECT_EQ(about->width, 260);
    EXPECT_EQ(about->height, 55);
    EXPECT_EQ(about->fontPointSize, 8);
    EXPECT_STREQ(about->fontName, "MS Sans Serif");
    std::vector<std::string> texts;
    for (const DialogItem& item : about->items) texts.emplace_back(item.text ? item.text : "<icon>");
    EXPECT_EQ(texts, (std::vector<std::string>{"<icon>", "Tavi Control, Version 1.1", "OK"}));

    const DialogResource* page = FindDialogResource(IDD_PROPPAGE_TAVI);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->caption, "General");
    EXPECT_EQ(page->width, 250);
    EXPECT_EQ(page->height, 62);
    EXPECT_TRUE(page->childPage);
    EXPECT_TRUE(page->items.empty());

    for (int id : {IDI_ON_HOOK, IDI_OFF_HOOK}) {
        const char* const* xpm = IconXpm(id);
        ASSERT_NE(xpm, nullptr) << id;
        int w = 0, h = 0, colours = 0, cpp = 0;
        ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &cpp), 4);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        EXPECT_LE(colours, 16);
        for (int row = 0; row < h; ++row) EXPECT_EQ(std::strlen(xpm[1 + colours + row]), 32u) << id << " row " << row;
    }
    EXPECT_NE(std::string(IconXpm(IDI_ON_HOOK)[1 + 4]), std::string(IconXpm(IDI_OFF_HOOK)[1 + 4]));
    EXPECT_EQ(IconXpm(1), nullptr);
}

TEST_F(KeptCallRead, HangupWaitsWhileTheLinkIsBusyWithAnotherCommand) {
    ConnectReady();
    // Hangup returns 0 even while the link refuses the frame with 6; the control tries again from
    // a timer, the script counts only frames the link takes, and nothing is raised while the
    // hangup merely waits.
    script.hangupResults = {6, 6};
    ASSERT_EQ(ctrl.Hangup(), 0);
    EXPECT_EQ(script.hangups, 0);
    Pump(std::chrono::seconds(2), [&] { return script.hangups == 1; });
    EXPECT_EQ(script.hangups, 1);
    EXPECT_TRUE(site.answers.empty());
}

TEST_F(KeptCallRead, AHangupThatNeverGoesOutIsReported) {
    ConnectReady();
    // When the link refuses every try, the control gives up and raises HangupAnswered 3, a value
    // none of the unit's answers 0, 1 and 2 use.
    script.hangupDefault = 6;
    ASSERT_EQ(ctrl.Hangup(), 0);
    Pump(std::chrono::seconds(10), [&] { return !site.answers.empty(); });
    EXPECT_EQ(site.answers, std::vector<std::string>{"HangupAnswered 3"});
    EXPECT_EQ(script.hangups, 0);
}

}  // namespace
