// The screen over the lists: when it takes the line, when it lets a call
// ring, and that it releases the line once, after its wait.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main/calls/BlockingCallScreen.h"
#include "tests/support/Files.h"

namespace {

// Builds a screen over a block list of 0999 labelled Spam, a 01632 prefix, and 0123, with every
// outside effect replaced by a recording lambda. Line state comes from lineInUse; taking the line
// appends take and answers linkTakes; releasing appends release; each timer's wait and action are
// stored.
struct ScreenFixture {
    ScreenFixture() {
        testsupport::WriteFile(lists.BlockListPath(), "0999\tSpam\n01632*\n0123\n");
        // Poll loads the file just written, so the rules are in place before any Screen call.
        lists.Poll();
    }

    testsupport::TempFolder folder;
    // Declared after folder, so the lists read from that folder; the report callback discards
    // every text.
    CallBlocking lists{folder.Path(), {}, [](const std::string&) {}};
    BlockingSettings settings;
    bool lineInUse = false;
    bool linkTakes = true;
    std::vector<std::string> line;  // "take", "release"
    // Scheduled actions are kept here unrun, and a test runs one to end the wait.
    std::vector<std::function<void()>> timers;
    std::vector<std::uint32_t> waits;
    std::vector<std::string> bookAsked;
    // The phone book names only 0123, so that number is on the block list yet rings.
    BlockingCallScreen screen{lists, [this] { return settings; },
                              [this](const std::string& number) {
                                  bookAsked.push_back(number);
                                  return number == "0123";
                              },
                              ScreenedLine{[this] { return lineInUse; },
                                           [this] {
                                               line.push_back("take");
                                               return linkTakes;
                                           },
                                           [this] { line.push_back("release"); },
                                           [this](std::uint32_t ms, std::function<void()> action) {
                                               waits.push_back(ms);
                                               timers.push_back(std::move(action));
                                           }}};
};

TEST(BlockingCallScreen, DecidesAndTakesTheLineOnlyForARefusedCall) {
    struct Case {
        const char* what;
        std::string number;
        bool lineInUse;
        bool enabled;
        bool linkTakes;
        CallScreen::Verdict verdict;
        std::string label;
        std::vector<std::string> line;
    };
    using V = CallScreen::Verdict;
    // In the last row the take is attempted but fails, so the call rings and nothing is held;
    // every other Ring leaves the line untouched.
    const std::vector<Case> cases = {
        {"listed, with its label", "0999", false, true, true, V::Block, "Spam", {"take"}},
        {"a prefix, no label", "01632960333", false, true, true, V::Block, "Blocked Caller", {"take"}},
        {"not listed", "0555", false, true, true, V::Ring, "", {}},
        {"the phone book names it", "0123", false, true, true, V::Ring, "", {}},
        {"the line is in use", "0999", true, true, true, V::Ring, "", {}},
        {"switched off", "0999", false, false, true, V::Ring, "", {}},
        {"the link does not take the dial: it rings", "0999", false, true, false, V::Ring, "", {"take"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFixture f;
        f.lineInUse = c.lineInUse;
        f.settings.enabled = c.enabled;
        f.linkTakes = c.linkTakes;
        const CallScreen::Decision decision = f.screen.Screen(c.number, "");
        EXPECT_EQ(decision.verdict, c.verdict);
        EXPECT_EQ(decision.label, c.label);
        EXPECT_EQ(f.line, c.line);
        // Holding is expected true exactly when the verdict is Block.
        EXPECT_EQ(f.screen.Holding(), c.verdict == V::Block);
    }
}

// The book's look-up searches every entry: only a call the lists would
// refuse pays for it.
TEST(BlockingCallScreen, AsksThePhoneBookOnlyAboutACallItWouldRefuse) {
    ScreenFixture f;
    (void)f.screen.Screen("0555", "");  // not listed
    f.lineInUse = true;
    (void)f.screen.Screen("0999", "");  // listed, but the line is in use
    // Neither an unlisted number nor a listed one while the line was in use reached the phone
    // book.
    EXPECT_TRUE(f.bookAsked.empty());
    f.lineInUse = false;
    // 0123 is listed, so the book is asked, and its answer turns the call to Ring.
    EXPECT_EQ(f.screen.Screen("0123", "").verdict, CallScreen::Verdict::Ring);
    EXPECT_EQ(f.bookAsked, std::vector<std::string>{"0123"});
}

TEST(BlockingCallScreen, ReleasesTheLineOnceAfterItsWaitAndLetsASecondCallRingMeanwhile) {
    ScreenFixture f;
    ASSERT_EQ(f.screen.Screen("0999", "").verdict, CallScreen::Verdict::Block);
    // Exactly one wait of kReleaseAfterMs is scheduled for the release.
    ASSERT_EQ(f.waits, std::vector<std::uint32_t>{BlockingCallScreen::kReleaseAfterMs});
    EXPECT_EQ(f.screen.Screen("0999", "").verdict, CallScreen::Verdict::Ring) << "the line is held already";
    // The same timer runs twice, yet only one release follows.
    f.timers.at(0)();
    f.timers.at(0)();
    EXPECT_EQ(f.line, (std::vector<std::string>{"take", "release"}));
    EXPECT_FALSE(f.screen.Holding());
}

TEST(BlockingCallScreen, ATimerThatOutlivesTheScreenDoesNothing) {
    std::function<void()> late;
    std::vector<std::string> line;
    testsupport::TempFolder folder;
    CallBlocking lists{folder.Path(), {}, [](const std::string&) {}};
    testsupport::WriteFile(lists.BlockListPath(), "0999\n");
    lists.Poll();
    {
        // The settings, book and line-in-use callbacks are left empty, yet 0999 is still refused
        // and a timer is scheduled.
        BlockingCallScreen screen{lists, {}, {},
                                  ScreenedLine{{}, [] { return true; }, [&] { line.push_back("release"); },
                                               [&](std::uint32_t, std::function<void()> action) { late = action; }}};
        ASSERT_EQ(screen.Screen("0999", "").verdict, CallScreen::Verdict::Block);
    }
    // Runs the kept action after the screen has been destroyed, and no release is recorded.
    late();
    EXPECT_TRUE(line.empty());
}

}  // namespace
