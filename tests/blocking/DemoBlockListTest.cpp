// The demo's block list (tools/unitsim/demo-blocklist.txt), which
// scripts/run.sh gives a program folder that has none: every line of it
// holds, and it refuses exactly one of the demo's calls, by its label.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/blocking/ListReader.h"
#include "app/blocking/RuleMatch.h"
#include "tests/support/Files.h"

namespace {

const std::string kDemoFolder = std::string(BR_TESTDATA_DIR) + "/../tools/unitsim/";

// The numbers of the demo script's incoming calls ("ring NUMBER [NAME]").
std::vector<std::string> DemoRings() {
    std::ifstream script(kDemoFolder + "demo.txt");
    std::vector<std::string> numbers;
    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        std::string verb, number;
        words >> verb >> number;
        if (verb == "ring") numbers.push_back(number);
    }
    return numbers;
}

TEST(DemoBlockList, RefusesExactlyOneDemoCallByItsLabel) {
    const RuleList list = ReadRuleList(testsupport::ReadFile(kDemoFolder + "demo-blocklist.txt"), {});
    EXPECT_TRUE(list.problems.empty());
    std::vector<std::string> refused;
    for (const std::string& number : DemoRings()) {
        if (const ListRule* rule = FindMatchingRule(list.rules, number)) {
            refused.push_back(number);
            EXPECT_EQ(rule->label, "Sales Calls");
        }
    }
    EXPECT_EQ(refused, std::vector<std::string>{"07700900777"});
}

}  // namespace
