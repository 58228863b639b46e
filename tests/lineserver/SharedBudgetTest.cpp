// The page server and the line server on one descriptor budget: once it is
// spent, a page client makes room by closing the page server's own client
// idle longest, and a line client is refused while the old ones are kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>

#include "app/lineserver/LineServer.h"
#include "app/web/DescriptorBudget.h"
#include "app/web/PageServer.h"
#include "tests/lineserver/LineServerClients.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using linetest::LoopbackSettings;
using linetest::StartupBlock;
using webtest::LoopbackClient;
using webtest::SamplePageLines;
using webtest::SampleResponse;

TEST(SharedDescriptorBudget, WhenSpentThePageServerEvictsItsOwnAndTheLineServerRefuses) {
    DescriptorBudget budget(0);
    PageServer::Options pageOptions;
    pageOptions.port = 0;
    pageOptions.budget = &budget;
    PageServer page(pageOptions);
    page.SetPage(SamplePageLines());
    page.Start();
    LineServer::Options lineOptions;
    lineOptions.budget = &budget;
    LineServer line(lineOptions);
    line.Start(LoopbackSettings());

    // The rest of the program's connections hold all but two places.
    std::size_t taken = 0;
    while (budget.InUse() + 2 < budget.Cap() && budget.TryTake()) ++taken;
    ASSERT_EQ(budget.InUse() + 2, budget.Cap());

    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);
    LoopbackClient firstPage(page.Port());
    ASSERT_EQ(firstPage.ReadBytes(SampleResponse().size()), SampleResponse());
    LoopbackClient firstLine(line.Port());
    ASSERT_EQ(firstLine.ReadBytes(startup.size()), startup);
    EXPECT_EQ(budget.InUse(), budget.Cap());

    LoopbackClient refused(line.Port());
    std::string before;
    EXPECT_TRUE(refused.ClosedWithin(5s, &before));
    EXPECT_EQ(before, "");
    EXPECT_FALSE(firstLine.ClosedWithin(100ms)) << "an old line client lost its place";

    LoopbackClient secondPage(page.Port());
    EXPECT_EQ(secondPage.ReadBytes(SampleResponse().size()), SampleResponse());
    EXPECT_TRUE(firstPage.ClosedWithin(5s)) << "the page client idle longest was kept";
    EXPECT_FALSE(secondPage.ClosedWithin(100ms));
    EXPECT_EQ(budget.InUse(), budget.Cap());

    // Stopped, the servers give every place back.
    page.Stop();
    line.Stop();
    EXPECT_EQ(budget.InUse(), taken);
}

}  // namespace
