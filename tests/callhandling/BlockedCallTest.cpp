// An incoming call the screen refuses: a row of its own kind, no ring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

// Refuses the numbers it is given, with their labels; lets the rest ring.
class ListScreen final : public CallScreen {
public:
    // Records each question as number|name, then refuses with the label of the first pair whose
    // number matches exactly. Any other number gets the default Decision, which the tests see
    // ring.
    Decision Screen(const std::string& number, const std::string& name) override {
        asked.push_back(number + "|" + name);
        for (const auto& [listed, label] : refused)
            if (listed == number) return {Verdict::Block, label};
        return {};
    }
    // Number and label pairs to refuse, checked in order.
    std::vector<std::pair<std::string, std::string>> refused;
    std::vector<std::string> asked;
};

struct BlockingFixture : CallFixture {
    ListScreen screen;
    // A second handler built over the fixture's parts but given &screen, so every incoming number
    // it takes is screened.
    CallHandler screened{settings, live, log, names, window, lineSide, clock, window, publisher, {}, &screen};
    std::vector<std::string> kinds;
    // Turns each published event into a short text so a test can check their order; blocked and
    // ring events show the name, missed events show the number.
    CallEventPublisher::ListenerId kindRecorder = publisher.Add("kinds", [this](const CallEvent& event) {
        kinds.push_back(event.kind == CallEvent::Kind::Blocked ? "blocked "  + event.name
                        : event.kind == CallEvent::Kind::Ring  ? "ring " + event.name
                        : event.kind == CallEvent::Kind::Missed ? "missed " + event.number
                                                                 : "other");
    });
};

TEST(BlockedCall, IsRecordedAsBlkWithTheRulesLabelAndNeitherRingsNorPopsUp) {
    BlockingFixture f;
    f.settings.Popup = true;
    f.Book({{"Ann", "0123", "Acme"}});
    f.screen.refused = {{"0999", "Spam"}, {"0123", "Blocked Caller"}};
    // Clears what building the fixture and loading the book wrote, so the journal holds only the
    // refused call's steps.
    f.journal.clear();

    f.screened.IncomingNumber("0999");
    EXPECT_EQ(f.journal, (Journal{"wake", "title Spam", "page", "save"})) << "no pop-up";
    EXPECT_EQ(f.live.Cell(LIVE_CALL, 1), "BLK");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "Spam");
    EXPECT_FALSE(f.screened.UnansweredDeadline()) << "a refused call never counts as missed";
    EXPECT_NE(f.CallsLog().find("BLK"), std::string::npos);

    // A caller the book names, refused all the same by this screen: the
    // book's company is not shown beside the refusal.
    f.screened.IncomingNumber("0123");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "Blocked Caller");
    EXPECT_EQ(f.live.Cell(LIVE_COMPANY, 1), "");
    EXPECT_EQ(f.live.Cell(LIVE_CALL, 2), "BLK");
    EXPECT_EQ(f.kinds, (std::vector<std::string>{"blocked Spam", "blocked Blocked Caller"}));
    // The screen receives the name already resolved for the number: Unknown Caller for the
    // unlisted 0999 and the book's Ann for 0123.
    EXPECT_EQ(f.screen.asked, (std::vector<std::string>{"0999|Unknown Caller", "0123|Ann"}));
}

TEST(BlockedCall, ACallThatRangBeforeEndsAsMissedAndOthersStillRing) {
    BlockingFixture f;
    f.screen.refused = {{"0999", "Spam"}};
    f.screened.IncomingNumber("0555");
    f.screened.IncomingNumber("0999");
    f.screened.IncomingNumber("0777");
    // A new call ends the ringing 0555 as missed; the refused 0999 only raises a blocked event,
    // and 0777 rings again.
    EXPECT_EQ(f.kinds, (std::vector<std::string>{"ring Unknown Caller", "missed 0555", "blocked Spam",
                                                 "ring Unknown Caller"}));
    // Row 1 holds the latest call and row 2 the refused one before it.
    EXPECT_EQ(f.live.Cell(LIVE_CALL, 1), "IN");
    EXPECT_EQ(f.live.Cell(LIVE_CALL, 2), "BLK");
    // The pending deadline belongs to the ringing 0777, since the refused call set none.
    EXPECT_TRUE(f.screened.UnansweredDeadline());
}

}  // namespace
}  // namespace calltest
