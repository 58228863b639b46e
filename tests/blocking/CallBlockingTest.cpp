/*
 * Tests CallBlocking over a temporary folder, with each report text collected in `reports`. List
 * files written or edited between calls only count once `Poll` has run. A block rule refuses a
 * matching number unless an allow rule names it. An allow list that cannot be read lets every call
 * ring and produces exactly one report.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/blocking/CallBlocking.h"
#include "app/blocking/ListEditing.h"
#include "tests/support/Files.h"

namespace {

class CallBlockingTest : public ::testing::Test {
protected:
    ScreeningVerdict Verdict(const std::string& number) const {
        return blocking.Screen(number, false, false, false, {}).verdict;
    }

    testsupport::TempFolder folder;
    std::vector<std::string> reports;
    // Declared after `folder` and `reports`, so both exist when this member is built, because
    // members are initialised in declaration order.
    CallBlocking blocking{folder.Path(), {}, [this](const std::string& text) { reports.push_back(text); }};
};

// The lists are edited while the program runs, by hand and by the program.
TEST_F(CallBlockingTest, EditedListsHoldFromTheNextLook) {
    // With no list files present, `Poll` reports nothing and every number rings.
    blocking.Poll();
    EXPECT_EQ(Verdict("01632960333"), ScreeningVerdict::Ring) << "no lists: nothing is refused";

    // Writing the file directly stands for a hand edit. The rule only takes effect at the next
    // `Poll`.
    testsupport::WriteFile(blocking.BlockListPath(), "01632*\tArea code\n");
    blocking.Poll();
    const Screening refused = blocking.Screen("01632960333", false, false, false, {});
    EXPECT_EQ(refused.verdict, ScreeningVerdict::Block);
    EXPECT_EQ(refused.label, "Area code");
    EXPECT_EQ(blocking.Screen("01632960333", true, false, false, {}).verdict, ScreeningVerdict::Ring);
    EXPECT_EQ(blocking.Screen("01632960333", false, true, false, {}).verdict, ScreeningVerdict::Ring);

    // The spaces in "01632 960333" do not matter. After the next `Poll` this exact allow rule
    // beats the "01632*" block rule for that one number, while 01632960444 stays blocked.
    AddRuleToListFile(blocking.AllowListPath(), "01632 960333", "Dentist", {});
    blocking.Poll();
    EXPECT_EQ(Verdict("01632960333"), ScreeningVerdict::Ring);
    EXPECT_EQ(Verdict("01632960444"), ScreeningVerdict::Block);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CallBlockingTest, AnAllowListThatCannotBeReadLetsEveryCallRing) {
    testsupport::WriteFile(blocking.BlockListPath(), "01632*\n");
    // A directory at the allow list's path cannot be read. The block list is then not applied at
    // all, and the failure is reported once.
    ASSERT_EQ(::mkdir(blocking.AllowListPath().c_str(), 0700), 0);
    blocking.Poll();
    EXPECT_EQ(Verdict("01632960333"), ScreeningVerdict::Ring);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
