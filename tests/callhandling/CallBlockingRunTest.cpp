// The run's call blocking and the unit's hold of the line: the line counts
// as held from the unit's line-held status until a hang-up is acknowledged.
// A hang-up the unit refused or left unanswered may have left the line
// held, so it stays in use: no later call is refused over it and the
// program dials nothing on it.
#include "app/main/startup/CallBlockingRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main/startup/ProgramData.h"
#include "platform/objectmodel/HookEvents.h"
#include "tests/support/Files.h"

namespace {

// HangupAnswered's answers.
constexpr std::int16_t kAcknowledged = 0, kRefused = 1, kNoAnswer = 2, kNotSent = 3;

TEST(CallBlockingRun, TheUnitHoldsTheLineUntilAHangUpIsAcknowledged) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    testsupport::TempFolder folder;
    ProgramData data(folder.Path(), WorkArea{1920, 1040});
    data.Load();
    CallBlockingRun run(data, {[] { return true; }, [] {}});

    struct Step {
        enum { Event, Answer } what;
        std::int16_t code;
        bool heldAfter;
    };
    const std::vector<Step> steps = {
        {Step::Event, HOOK_EVENT_OFF_HOOK, false},  // the handset is not the unit
        {Step::Event, HOOK_EVENT_LINE_HELD, true},
        {Step::Answer, kRefused, true},
        {Step::Answer, kNoAnswer, true},
        {Step::Answer, kNotSent, true},
        {Step::Event, HOOK_EVENT_ON_HOOK, true},
        {Step::Answer, kAcknowledged, false},
        {Step::Event, HOOK_EVENT_LINE_HELD, true},
        {Step::Answer, kAcknowledged, false},
    };
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        if (step.what == Step::Event) run.UnitEvent(step.code);
        else run.HangupAnswered(step.code);
        EXPECT_EQ(data.Line().UnitHolds(), step.heldAfter) << "step " << n;
        EXPECT_EQ(data.Line().InUse(), step.heldAfter) << "step " << n;
    }
    // Nothing was held for a refused call: nothing to release.
    EXPECT_FALSE(run.ReleaseHeldLine());
}

}  // namespace
