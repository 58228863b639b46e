// The line's use after sequences of call events and unit states.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/main/calls/LineUse.h"

namespace {

using Kind = CallEvent::Kind;

// Only the kind is set; every other field keeps what CallEvent's default construction gives it.
CallEvent Event(Kind kind) {
    CallEvent event;
    event.kind = kind;
    return event;
}

// Each case replays its events in order on a fresh LineUse, then sets the two flags, and expects
// the ringing and in-use answers.
TEST(LineUse, FollowsTheCallsAndTheUnit) {
    struct Case {
        const char* what;
        std::initializer_list<Kind> events;
        bool unitHolds;
        bool programDials;
        bool ringing;
        bool inUse;
    };
    const Case cases[] = {
        {"nothing happened", {}, false, false, false, false},
        {"a call rings", {Kind::Ring}, false, false, true, false},
        {"answered", {Kind::Ring, Kind::OffHook, Kind::Answered}, false, false, false, true},
        {"answered and over", {Kind::Ring, Kind::OffHook, Kind::Answered, Kind::OnHook, Kind::Ended}, false, false,
         false, false},
        {"rang unanswered", {Kind::Ring, Kind::Missed}, false, false, false, false},
        {"refused", {Kind::Ring, Kind::Blocked}, false, false, false, false},
        {"handset lifted to dial", {Kind::OffHook, Kind::DialledDigit}, false, false, false, true},
        {"dialled and down", {Kind::OffHook, Kind::DialledDigit, Kind::OnHook, Kind::Dialled, Kind::Ended}, false,
         false, false, false},
        {"the unit holds the line", {}, true, false, false, true},
        {"the program dials", {}, false, true, false, true},
        {"kept calls read", {Kind::Kept}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineUse line;
        // Events come before the two flags are set, and every case leaves either its events or
        // both flags empty, so no case mixes the two.
        for (Kind kind : c.events) line.Heard(Event(kind));
        line.SetUnitHolds(c.unitHolds);
        line.SetProgramDials(c.programDials);
        EXPECT_EQ(line.Ringing(), c.ringing);
        EXPECT_EQ(line.InUse(), c.inUse);
        // Free has no column of its own: it must be true exactly when the line neither rings nor
        // is in use. For example, the ringing case (true, false) expects Free to be false.
        EXPECT_EQ(line.Free(), !c.ringing && !c.inUse);
    }
}

}  // namespace
