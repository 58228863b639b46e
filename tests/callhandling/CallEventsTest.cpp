// The call events a sequence of line reports gives: one beginning and one
// end for every call, whether it was answered, and nothing twice.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

// Plays the steps, separated by ", ": "ring N", "off", "on", "dial DIGITS",
// "wait S" (S seconds pass and the window's timer asks the handler) and
// "pass S" (S seconds pass, no timer). Returns the call events in order.
Journal Play(CallFixture& f, const std::string& steps) {
    f.window.recordCallEvents = true;
    std::istringstream in(steps);
    std::string step;
    while (std::getline(in, step, ',')) {
        if (!step.empty() && step.front() == ' ') step.erase(0, 1);
        const std::string verb = step.substr(0, step.find(' '));
        const std::string argument = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
        if (verb == "ring") f.handler.IncomingNumber(argument);
        if (verb == "off") f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
        if (verb == "on") f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
        if (verb == "dial") {
            for (const char digit : argument) f.handler.DialledCharacter(std::string(1, digit));
        }
        if (verb == "wait" || verb == "pass") f.clock.Advance(std::stoi(argument));
        if (verb == "wait") f.handler.CheckUnanswered();
    }
    Journal events;
    for (const std::string& entry : f.journal) {
        if (entry.rfind("call ", 0) == 0) events.push_back(entry.substr(5));
    }
    return events;
}

TEST(CallEvents, EveryCallBeginsOnceAndEndsOnce) {
    const struct {
        const char* name;
        const char* steps;
        Journal events;
    } cases[] = {
        {"an answered incoming call ends at the on hook",
         "ring 0123, wait 5, off, wait 65, on",
         {"ring 0123|Ann|", "end 0123|Ann|00:01:05 answered"}},
        {"an unanswered call ends as the next caller ID comes",
         "ring 0123, wait 10, ring 0456",
         {"ring 0123|Ann|", "missed 0123|Ann|", "ring 0456|Unknown Caller|"}},
        {"an unanswered call ends once 45 s have passed, and only once",
         "ring 0123, wait 44, wait 1, wait 60, off, on, wait 60, ring 0456",
         {"ring 0123|Ann|", "missed 0123|Ann|", "ring 0456|Unknown Caller|"}},
        {"an off hook after 45 s answers nothing, also before the timer came",
         "ring 0123, pass 46, off, wait 30, on",
         {"ring 0123|Ann|", "missed 0123|Ann|"}},
        {"an on hook while it rings does not end it; its duration is no call's",
         "ring 0123, on, wait 45",
         {"ring 0123|Ann|", "missed 0123|Ann|"}},
        {"an outgoing call: one dial with the whole number at the on hook, one end",
         "off, dial 0123, wait 30, on, on",
         {"dial 0123|Ann|00:00:30", "end 0123|Ann|00:00:30 answered"}},
        {"a digit after a ring while dialling: the number stays whole, the ring stays unanswered",
         "off, dial 01, ring 0456, dial 23, wait 20, on, wait 25",
         {"ring 0456|Unknown Caller|", "dial 0123|Ann|", "end 0123|Ann| answered",
          "missed 0456|Unknown Caller|"}},
        {"a call that rings during an answered one: the first ends with the handset",
         "ring 0123, off, ring 0456, wait 10, on, wait 35",
         {"ring 0123|Ann|", "ring 0456|Unknown Caller|", "end 0123|Ann| answered",
          "missed 0456|Unknown Caller|"}},
        {"a repeated on hook or off hook ends nothing again",
         "ring 0123, off, off, wait 5, on, on, off, on",
         {"ring 0123|Ann|", "end 0123|Ann|00:00:05 answered"}},
        {"a dropped pause alone is no call", "off, dial @, on", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        f.Book({{"Ann", "0123", "Acme"}});
        EXPECT_EQ(Play(f, c.steps), c.events);
    }
}

// The window sets its timer from the deadline: 45 s after the caller ID of
// the call that rings, none once the handset took it or it was missed.
TEST(CallEvents, TheUnansweredDeadlineFollowsTheRingingCall) {
    CallFixture f;
    EXPECT_FALSE(f.handler.UnansweredDeadline());
    const std::int64_t ring = f.clock.Now().steadyMilliseconds;
    f.handler.IncomingNumber("0123");
    EXPECT_EQ(f.handler.UnansweredDeadline(), ring + 45'000);
    f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
    EXPECT_FALSE(f.handler.UnansweredDeadline());
    f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
    f.clock.Advance(10);
    f.handler.IncomingNumber("0456");
    EXPECT_EQ(f.handler.UnansweredDeadline(), ring + 55'000);
    f.clock.Advance(45);
    f.handler.CheckUnanswered();
    EXPECT_FALSE(f.handler.UnansweredDeadline());
}

// A listener that throws is reported; the record, the other events and the
// pop-up go on. A save that fails does not keep the call from being told.
TEST(CallEvents, NeitherAFailingListenerNorAFailedSaveStopsTheOther) {
    {
        CallFixture f;
        f.settings.Popup = true;
        f.window.eventFails = true;
        f.handler.IncomingNumber("0123");
        f.handler.IncomingNumber("0456");
        EXPECT_EQ(f.live.Cell(LIVE_NUMBER, 1), "0456");
        EXPECT_NE(f.CallsLog().find("\t0456\t"), std::string::npos);
        const Journal tail(f.journal.end() - 3, f.journal.end());
        EXPECT_EQ(tail, (Journal{"popup 0456|Unknown Caller|0456|Unknown Company", "error listener failed",
                                 "error listener failed"}));
    }
    {
        CallFixture f;
        f.window.recordCallEvents = true;
        f.window.saveFails = true;
        EXPECT_THROW(f.handler.IncomingNumber("0123"), UserError);
        EXPECT_EQ(f.journal.back(), "call ring 0123|Unknown Caller|");
    }
}

// Besides beginnings and ends: the handset's state at every hook event, the
// answer, each digit that lengthens a number, and where each name came from.
TEST(CallEvents, TheLineTheAnswerTheDigitsAndWhoNamedTheCaller) {
    CallFixture f;
    f.Book({{"Ann", "0123", "Acme"}});
    Journal events;
    f.publisher.Add("test", [&](const CallEvent& event) {
        static constexpr const char* kKinds[] = {"ring",   "answered", "digit",    "dialled", "ended",
                                                 "missed", "kept",     "off hook", "on hook"};
        static constexpr const char* kSources[] = {"none", "book", "network", "address book"};
        EXPECT_FALSE(event.when.time.empty());
        events.push_back(std::string(kKinds[static_cast<int>(event.kind)]) + " " + event.number + "|" + event.name +
                         "|" + kSources[static_cast<int>(event.nameSource)]);
    });
    f.window.networkName = "J SMITH";
    f.handler.IncomingNumber("0123");
    f.handler.IncomingNumber("0999");
    f.window.networkName.clear();
    f.handler.IncomingNumber("0888");
    f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
    f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
    f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
    f.handler.DialledCharacter("0");
    f.handler.DialledCharacter("1");
    f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
    EXPECT_EQ(events, (Journal{"ring 0123|Ann|book",
                               "missed 0123|Ann|book",
                               "ring 0999|J SMITH|network",
                               "missed 0999|J SMITH|network",
                               "ring 0888|Unknown Caller|none",
                               "off hook ||none",
                               "answered 0888|Unknown Caller|none",
                               "on hook ||none",
                               "ended 0888|Unknown Caller|none",
                               "off hook ||none",
                               "digit 0||none",
                               "digit 01||none",
                               "on hook ||none",
                               "dialled 01||none",
                               "ended 01||none"}));
}

}  // namespace
}  // namespace calltest
