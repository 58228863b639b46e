// The dialler over a recording line: what it sends, what it refuses, and
// how it lets go of the line (off hook, the unit's answers, the time limit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialling/ProgramDialler.h"
#include "platform/objectmodel/HookEvents.h"

namespace {

// The unit, the line and a timer that runs only when the test says so.
struct FakeLine {
    // The fake starts with a connected unit, no ring and a free line, which are the three states
    // the dialler checks before it dials.
    bool connected = true;
    bool ringing = false;
    bool inUse = false;
    // The value every dial returns. In the table below, non-zero values make Dial refuse, even
    // though the dial frame was already recorded.
    std::int32_t dialResult = 0;
    std::vector<std::string> sent;  // "dial <digits>" and "hangup", in order
    std::vector<std::string> recorded;  // "dialled <digits>", "untaken"
    // Only the number of reports is checked, not their text.
    std::vector<std::string> reports;
    // Each on/off the dialler announces, in order. A dial that ends must leave exactly {true,
    // false}.
    std::vector<bool> dialling;
    // A delay the dialler asked for, kept with its action instead of being run, so time passes
    // only when a test calls RunTimers.
    struct Timer {
        std::uint32_t milliseconds;
        std::function<void()> action;
    };
    std::vector<Timer> timers;

    // Every callback captures this, so the FakeLine must outlive the dialler and any timer action
    // it left behind.
    DiallerLine Line() {
        DiallerLine line;
        line.connected = [this] { return connected; };
        line.ringing = [this] { return ringing; };
        line.inUse = [this] { return inUse; };
        line.dial = [this](const std::string& digits) {
            sent.push_back("dial " + digits);
            return dialResult;
        };
        line.hangup = [this] { sent.push_back("hangup"); };
        line.dialling = [this](bool on) { dialling.push_back(on); };
        line.after = [this](std::uint32_t ms, std::function<void()> action) {
            timers.push_back({ms, std::move(action)});
        };
        line.dialled = [this](const std::string& digits) { recorded.push_back("dialled " + digits); };
        line.untaken = [this] { recorded.push_back("untaken"); };
        line.report = [this](const std::string& text) { reports.push_back(text); };
        // Only "+44" numbers have a national form: "+44 1632 960444" drops its first four
        // characters and gains a "0", giving "01632 960444". Any other prefix gives nothing, which
        // the table expects to be refused as another country's number.
        line.national = [](std::string_view number) -> std::optional<std::string> {
            if (number.rfind("+44", 0) == 0) return "0" + std::string(number.substr(4));
            return std::nullopt;
        };
        return line;
    }
    // The due timers are moved out before running. An action that schedules another timer then
    // adds to a fresh list for the next call instead of changing the list being walked.
    void RunTimers() {
        auto due = std::move(timers);
        // After a move a vector is valid but unspecified, so it is cleared explicitly.
        timers.clear();
        for (auto& t : due) t.action();
    }
};

using Strings = std::vector<std::string>;

// Each case sets the line's state and the dial result, dials once, and then checks the refusal
// text, the frames sent, the dialling flag and the timer.
TEST(ProgramDialler, SendsTheDigitsOrSaysWhyNot) {
    struct Case {
        const char* what;
        const char* number;
        bool connected, ringing, inUse;
        std::int32_t dialResult;
        std::optional<std::string> refusal;
        Strings sent;
    };
    // Spaces are dropped, a bracketed prefix is moved in front of the number, and the last three
    // rows refuse only after their dial frame went out.
    const Case cases[] = {
        {"plain digits", "01632960444", true, false, false, 0, std::nullopt, {"dial 01632960444"}},
        {"spaced", "01632 960444", true, false, false, 0, std::nullopt, {"dial 01632960444"}},
        {"bracketed prefix", "01632960444 [18866]", true, false, false, 0, std::nullopt, {"dial 1886601632960444"}},
        {"this country's + form", "+44 1632 960444", true, false, false, 0, std::nullopt, {"dial 01632960444"}},
        {"another country's + form", "+33 1 23 45 67 89", true, false, false, 0,
         "This number belongs to another country: dial it on the handset.", {}},
        {"withheld row", "Number Withheld", true, false, false, 0, "There is no number to dial.", {}},
        {"unavailable row", "Number Unavailable", true, false, false, 0, "There is no number to dial.", {}},
        {"no unit", "01632960444", false, false, false, 0, "The unit is not connected.", {}},
        {"a call rings", "01632960444", true, true, false, 0, "A call is ringing.", {}},
        {"line in use", "01632960444", true, false, true, 0, "The line is in use.", {}},
        {"link busy", "01632960444", true, false, false, 6, "The unit is busy; try again in a moment.",
         {"dial 01632960444"}},
        {"too long for the link", "01632960444", true, false, false, 3,
         "The number is too long for the unit to dial.", {"dial 01632960444"}},
        {"link gone", "01632960444", true, false, false, 1, "The unit is not connected.", {"dial 01632960444"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLine fake;
        fake.connected = c.connected;
        fake.ringing = c.ringing;
        fake.inUse = c.inUse;
        fake.dialResult = c.dialResult;
        ProgramDialler dialler(fake.Line());
        EXPECT_EQ(dialler.Dial(c.number), c.refusal);
        EXPECT_EQ(fake.sent, c.sent);
        // A dial the unit's link turned down also counts as not gone: it must leave no dialling
        // flag and no timer.
        const bool went = !c.refusal.has_value();
        EXPECT_EQ(dialler.Dialling(), went);
        EXPECT_EQ(fake.dialling, went ? std::vector<bool>{true} : std::vector<bool>{});
        // A dial that went out is bounded by the handset's wait; a refused
        // one leaves nothing behind.
        ASSERT_EQ(fake.timers.size(), went ? 1u : 0u);
        if (went) {
            EXPECT_EQ(fake.timers[0].milliseconds, ProgramDialler::kHandsetWaitMs);
        }
        // Nothing is recorded at Dial; the "dialled" record comes only with the unit's answer.
        EXPECT_TRUE(fake.recorded.empty());
    }
}

// After a dial went out: the unit's answer, then the handset or the time.
TEST(ProgramDialler, HandsTheLineOverOrLetsItGo) {
    // Ack, Nak and NoAnswer are the unit's answers 0, 1 and 2 to the dial; HungUpElsewhere and
    // HangupUnanswered are answers 0 and 2 to a hang-up.
    enum class Step { Ack, Nak, NoAnswer, OffHook, OnHook, TimeUp, HungUpElsewhere, HangupUnanswered };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Strings sent;  // after the dial
        Strings recorded;
        std::size_t reports;
    };
    const Case cases[] = {
        {"handset takes the call", {Step::Ack, Step::OffHook}, {"hangup"}, {"dialled 01632960444"}, 0},
        {"nobody takes it up", {Step::Ack, Step::TimeUp}, {"hangup"}, {"dialled 01632960444", "untaken"}, 0},
        {"timer after the handset does nothing", {Step::Ack, Step::OffHook, Step::TimeUp}, {"hangup"},
         {"dialled 01632960444"}, 0},
        {"second off hook does nothing", {Step::Ack, Step::OffHook, Step::OffHook}, {"hangup"},
         {"dialled 01632960444"}, 0},
        {"on hook is not the handset taking it", {Step::Ack, Step::OnHook}, {}, {"dialled 01632960444"}, 0},
        {"unit refuses: nothing to hang up", {Step::Nak, Step::TimeUp}, {}, {}, 1},
        {"unit silent: hang up to be sure", {Step::NoAnswer, Step::TimeUp}, {"hangup"}, {}, 1},
        {"no answer ever: the time still frees the line", {Step::TimeUp}, {"hangup"}, {}, 0},
        {"off hook before the answer", {Step::OffHook, Step::Ack}, {"hangup"}, {}, 0},
        {"hung up elsewhere: the dial is over", {Step::Ack, Step::HungUpElsewhere, Step::TimeUp}, {},
         {"dialled 01632960444", "untaken"}, 0},
        {"hung up elsewhere before the answer", {Step::HungUpElsewhere, Step::Ack}, {}, {}, 0},
        {"a hang-up the unit never acknowledged changes nothing", {Step::Ack, Step::HangupUnanswered}, {},
         {"dialled 01632960444"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLine fake;
        ProgramDialler dialler(fake.Line());
        // Every case begins with one accepted dial and its single pending timer; the dial frame is
        // then cleared so only later frames are compared.
        ASSERT_EQ(dialler.Dial("01632960444"), std::nullopt);
        fake.sent.clear();
        for (const Step step : c.steps) {
            switch (step) {
                case Step::Ack: dialler.DialAnswered(0); break;
                case Step::Nak: dialler.DialAnswered(1); break;
                case Step::NoAnswer: dialler.DialAnswered(2); break;
                case Step::OffHook: dialler.HookEvent(HOOK_EVENT_OFF_HOOK); break;
                case Step::OnHook: dialler.HookEvent(HOOK_EVENT_ON_HOOK); break;
                case Step::TimeUp: fake.RunTimers(); break;
                case Step::HungUpElsewhere: dialler.HangupAnswered(0); break;
                case Step::HangupUnanswered: dialler.HangupAnswered(2); break;
            }
        }
        EXPECT_EQ(fake.sent, c.sent);
        EXPECT_EQ(fake.recorded, c.recorded);
        EXPECT_EQ(fake.reports.size(), c.reports);
        const bool hungUpElsewhere =
            std::find(c.steps.begin(), c.steps.end(), Step::HungUpElsewhere) != c.steps.end();
        // The dial counts as over once a hang-up was sent, a report was made or the line was hung
        // up elsewhere. "on hook is not the handset taking it" meets none of these, so the dialler
        // still dials and fake.dialling stays {true}.
        const bool over = !c.sent.empty() || c.reports != 0 || hungUpElsewhere;
        EXPECT_EQ(dialler.Dialling(), !over);
        EXPECT_EQ(fake.dialling, over ? std::vector<bool>({true, false}) : std::vector<bool>{true});
    }
}

// While the first dial is in progress a second is refused, and no second frame is sent.
TEST(ProgramDialler, OneDialAtATime) {
    FakeLine fake;
    ProgramDialler dialler(fake.Line());
    ASSERT_EQ(dialler.Dial("01632960444"), std::nullopt);
    EXPECT_EQ(dialler.Dial("07700900555"), "The line is in use.");
    EXPECT_EQ(fake.sent, Strings{"dial 01632960444"});
}

// The first dial's timer must not hang up a later dial.
TEST(ProgramDialler, AnEarlierDialsTimerLeavesALaterDialAlone) {
    FakeLine fake;
    ProgramDialler dialler(fake.Line());
    ASSERT_EQ(dialler.Dial("01632960444"), std::nullopt);
    dialler.DialAnswered(0);
    dialler.HookEvent(HOOK_EVENT_OFF_HOOK);
    // The first dial ended at the off hook; its timer is kept aside so that it can fire while the
    // second dial is in progress.
    auto firstTimer = std::move(fake.timers.at(0));
    fake.timers.clear();
    ASSERT_EQ(dialler.Dial("07700900555"), std::nullopt);
    dialler.DialAnswered(0);
    fake.sent.clear();
    // The stale timer must neither hang up nor end the second dial; only the second dial's own
    // timer, run next, sends "hangup".
    firstTimer.action();
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(dialler.Dialling());
    fake.RunTimers();
    EXPECT_EQ(fake.sent, Strings{"hangup"});
}

// Answers to dials that are not the dialler's (the call screen takes the
// line with a dial of its own) change nothing.
TEST(ProgramDialler, IgnoresAnswersToOtherDials) {
    // No Dial was made, so these answers and the off hook belong to no dial of this dialler.
    FakeLine fake;
    ProgramDialler dialler(fake.Line());
    dialler.DialAnswered(0);
    dialler.DialAnswered(2);
    dialler.HookEvent(HOOK_EVENT_OFF_HOOK);
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(fake.recorded.empty());
    EXPECT_TRUE(fake.reports.empty());
}

TEST(ProgramDialler, LetsGoOfTheLineOnlyWhileItDials) {
    FakeLine fake;
    ProgramDialler dialler(fake.Line());
    // With no dial in progress, letting go sends nothing.
    dialler.LetGo();
    EXPECT_TRUE(fake.sent.empty());
    ASSERT_EQ(dialler.Dial("01632960444"), std::nullopt);
    dialler.DialAnswered(0);
    // An answered dial that is let go sends one hang-up and ends, and stays recorded as dialled
    // without "untaken".
    dialler.LetGo();
    EXPECT_EQ(fake.sent, (Strings{"dial 01632960444", "hangup"}));
    EXPECT_FALSE(dialler.Dialling());
    EXPECT_EQ(fake.recorded, Strings{"dialled 01632960444"});
}

// The dialler is destroyed while its timer is still pending; the action must then notice that it
// is gone and send nothing.
TEST(ProgramDialler, ATimerThatOutlivesTheDiallerDoesNothing) {
    FakeLine fake;
    {
        ProgramDialler dialler(fake.Line());
        ASSERT_EQ(dialler.Dial("01632960444"), std::nullopt);
    }
    fake.sent.clear();
    fake.RunTimers();
    EXPECT_TRUE(fake.sent.empty());
}

}  // namespace
