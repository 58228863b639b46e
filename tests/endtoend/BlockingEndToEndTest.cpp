// The real program refusing calls from its allow and block lists, with the
// unit emulator on a line at the unit's real rate: for each kind of call,
// the row calls.log gets (BLK named by the rule, or IN) and what went on the
// wire (a dial without digits, then a hang-up about two seconds later, or
// nothing); a list replaced on disk while the program runs blocks the next
// call; the switches in integrations.ini.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/LineFixture.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"

namespace endtoend {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The frames the program sends to take and to release the line.
const std::string kDialWithoutDigits = "pc>unit 12 03 90 b8 0b 98  dial";
const std::string kHangUp = "pc>unit 1b 91  hang up";

const std::string kBlockList =
    "# numbers that only ever sell something\r\n"
    "01632960100\tSales Pest\r\n"
    "07700900*\r\n"
    "+44 1632 960200 Abroad Rule\r\n"
    "01632 960333 Listed And In The Book\r\n"
    "01632960500 Listed And A Contact\r\n";
const std::string kAllowList = "07700900555 the plumber\n";

struct Case {
    std::string what;
    std::vector<std::string> commands;  // played in order; the last one brings the call
    std::string number;                 // as the row holds it
    bool blocked;
    std::string name;  // the row's NAME
};

class BlockingEndToEnd : public LineEndToEnd {
protected:
    void WriteFolder(const std::string& blockingSettings) {
        folder_.Write("contacts.vcf",
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Vic Card\r\nTEL:+44 1632 960500\r\nEND:VCARD\r\n");
        folder_.Write("integrations.ini", "[Numbers]\r\nCountry=GB\r\n[Contacts]\r\nVCardFile=" +
                                              folder_.File("contacts.vcf") + "\r\n[Blocking]\r\n" + blockingSettings);
        folder_.Write("blocklist.txt", kBlockList);
        folder_.Write("allowlist.txt", kAllowList);
        testsupport::WritePhoneBook(folder_.File("phonebook.log"),
                                    {.entries = {{"Ines Marlow", "01632 960333", "Marlow Dental"}}});
    }

    int UnitLogCount(const std::string& text) const {
        const std::string log = testsupport::ReadFile(folder_.File("unitsim.txt"));
        int found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    }

    // Plays the case and checks its row and, for a refused call, the wire:
    // a dial without digits, then a hang-up no sooner than about two
    // seconds later. Every case before it has ended on the wire.
    void Run(const Case& c) {
        SCOPED_TRACE(c.what);
        const std::size_t rowsBefore = DataRows(Rows());
        const int dialsBefore = UnitLogCount(kDialWithoutDigits);
        const int hangUpsBefore = UnitLogCount(kHangUp);
        for (const std::string& command : c.commands) Play(command);
        ASSERT_TRUE(AwaitRows([&](const CallRows& rows) { return DataRows(rows) == rowsBefore + 1; }, c.what));
        const std::vector<std::string> row = Rows()[1];
        ASSERT_GE(row.size(), 8u) << Show(Rows());
        EXPECT_EQ(row[2], c.blocked ? "BLK" : "IN");
        EXPECT_EQ(row[3], c.number);
        EXPECT_EQ(row[4], c.name);
        if (c.blocked) {
            EXPECT_EQ(row[5], "");  // no company
            EXPECT_EQ(row[7], "");  // no duration
        }
        if (!c.blocked) return;
        ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kDialWithoutDigits, dialsBefore + 1));
        const auto taken = SteadyClock::now();
        ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kHangUp, hangUpsBefore + 1));
        EXPECT_GE(SteadyClock::now() - taken, 1500ms) << "the line was released too soon";
        ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("the unit releases the line", dialsBefore + 1));
    }

    // Every case played, then the total of each frame on the wire: a call
    // that rang never sent either.
    void RunAll(const std::vector<Case>& cases) {
        int refused = 0;
        for (const Case& c : cases) {
            ASSERT_NO_FATAL_FAILURE(Run(c));
            refused += c.blocked ? 1 : 0;
        }
        // A dial sent for a call that rang would have reached the unit by
        // now; the wait makes it certain.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(UnitLogCount(kDialWithoutDigits), refused) << Diagnostics();
        EXPECT_EQ(UnitLogCount(kHangUp), refused) << Diagnostics();
    }
};

TEST_F(BlockingEndToEnd, EachCallIsRefusedOrRingsAsTheListsAndTheLineSay) {
    WriteFolder("Enabled=1\r\nWithheld=1\r\nUnavailable=0\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAll());
    RunAll({
        {"a listed number, named by its label", {"ring 01632960100"}, "01632960100", true, "Sales Pest"},
        {"a prefix rule without a label", {"ring 07700900123 Some Name"}, "07700900123", true, "Blocked Caller"},
        {"a rule written with the country code", {"ring 01632960200"}, "01632960200", true, "Abroad Rule"},
        {"the phone book names a listed number", {"ring 01632960333"}, "01632960333", false, "Ines Marlow"},
        {"an address book names a listed number", {"ring 01632960500"}, "01632960500", false, "Vic Card"},
        {"the allow list holds a number the prefix rule blocks", {"ring 07700900555"}, "07700900555", false,
         "Unknown Caller"},
        {"withheld, with its switch on", {"withheld"}, "Number Withheld", true, "Blocked Caller"},
        {"unavailable, with its switch off", {"unavailable"}, "Number Unavailable", false, "Unknown Caller"},
        {"a listed number while the handset is off hook", {"offhook", "sleep 500", "ring 01632960100"},
         "01632960100", false, "Unknown Caller"},
    });
    Play("onhook");

    // A text editor's save: a new file put in the old one's place. The
    // lists are looked at every second, so the next call after two seconds
    // is refused by the new rule.
    const std::string fresh = folder_.Write("blocklist.txt.new", kBlockList + "01632960777\tLate Rule\r\n");
    std::filesystem::rename(fresh, folder_.File("blocklist.txt"));
    std::this_thread::sleep_for(2500ms);
    Run({"a rule added while the program runs", {"ring 01632960777"}, "01632960777", true, "Late Rule"});

    EndWithSigterm();
}

TEST_F(BlockingEndToEnd, AWithheldNumberRingsWithoutItsSwitchAndAHeldLineIsReleasedAtTheEnd) {
    WriteFolder("Enabled=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAll());
    RunAll({
        {"withheld, switch off", {"withheld"}, "Number Withheld", false, "Unknown Caller"},
        {"a listed number", {"ring 01632960100"}, "01632960100", true, "Sales Pest"},
    });

    // The program ends while it holds the line for a refused call: the line
    // is released on the way out, not left held.
    Play("ring 01632960100");
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kDialWithoutDigits, 2));
    EndWithSigterm();
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kHangUp, 2));
    // Released once taken, or the take called off before the relay closed.
    const auto deadline = SteadyClock::now() + kStepTimeout;
    while (UnitLogCount("the unit releases the line") + UnitLogCount("the line is released before the unit took it") <
           2) {
        ASSERT_LT(SteadyClock::now(), deadline) << Diagnostics();
        std::this_thread::sleep_for(10ms);
    }
}

TEST_F(BlockingEndToEnd, NothingIsRefusedWithBlockingSwitchedOff) {
    WriteFolder("Enabled=0\r\nWithheld=1\r\nUnavailable=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAll());
    RunAll({
        {"a listed number", {"ring 01632960100"}, "01632960100", false, "Unknown Caller"},
        {"withheld", {"withheld"}, "Number Withheld", false, "Unknown Caller"},
    });
    EndWithSigterm();
}

}  // namespace
}  // namespace endtoend
