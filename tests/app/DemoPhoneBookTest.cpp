// The demo's phone book (tools/unitsim/demo-phonebook.log), which
// scripts/run.sh gives a program folder that has none: it must be a file the
// program reads whole and writes back byte for byte, and it must name the
// demo's calls the way the program names them, all but the one number that is
// left out so that "Unknown Caller" shows too and the one the demo's block
// list refuses (a number the book names would ring).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/phonebook/PhoneBookTable.h"
#include "tests/support/Files.h"

namespace {

const std::string kDemoFolder = std::string(BR_TESTDATA_DIR) + "/../tools/unitsim/";

struct DemoCall {
    bool outgoing;
    std::string number;
};

// The numbered calls of the demo script: "ring NUMBER [NAME]" and "dial NUMBER".
std::vector<DemoCall> DemoCalls() {
    std::ifstream script(kDemoFolder + "demo.txt");
    std::vector<DemoCall> calls;
    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        std::string verb, number;
        words >> verb >> number;
        if (verb == "ring" || verb == "dial") calls.push_back({verb == "dial", number});
    }
    return calls;
}

TEST(DemoPhoneBook, NamesEveryDemoCallButTheOneLeftUnknown) {
    const std::string path = kDemoFolder + "demo-phonebook.log";
    PhoneBookTable book;
    PhoneBookLayout layout;
    ASSERT_TRUE(book.LoadPhoneBook(path, &layout, WorkArea{1920, 1040}));
    EXPECT_EQ(book.Serialise(layout), testsupport::ReadFile(path));

    const std::vector<DemoCall> calls = DemoCalls();
    ASSERT_GE(calls.size(), 3u);
    std::set<std::string> unnamed;
    for (const DemoCall& call : calls) {
        std::string number = call.number;
        // The program drops an incoming number's leading 9 before looking it up.
        if (!call.outgoing && number.starts_with('9')) number.erase(0, 1);
        const int row = call.outgoing ? book.MatchDialledNumber(number) : book.FindEntryByNumber(number);
        if (row < 0 || book.Cell(PHONE_BOOK_NAME, static_cast<std::size_t>(row)).empty()) unnamed.insert(call.number);
    }
    EXPECT_EQ(unnamed, (std::set<std::string>{"07700900555", "07700900777"}));
}

}  // namespace
