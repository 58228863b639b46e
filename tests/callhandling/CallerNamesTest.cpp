// Who names a call, incoming and dialled: the phone book's exact rules, then
// (with a country) the phone book by telephone number, then the address
// books, then the network's name.

#include <gtest/gtest.h>

#include <memory>

#include "app/main/calls/KeptCalls.h"
#include "tests/callhandling/CallFixture.h"

namespace calltest {
namespace {

// One naming case: country "" means none is set; source is the name source carried by the Ring or
// Dialled event that the call raised.
struct NamingCase {
    const char* what;
    const char* country;
    bool incoming;
    const char* number;  // as the control gives it: rung, or dialled digits
    const char* name;
    const char* company;
    CallEvent::NameSource source;
};

using Source = CallEvent::NameSource;

// Entry 1 is written in international form, entry 2 in national form: the
// same telephone number, so entry 2 names it byte for byte and entry 1 only
// in the country's sense.
void BookAndContacts(CallFixture& f, const char* country) {
    f.Book({{"Form Anna", "+44 1632 960333", "Form Co"},
            {"Exact Anna", "01632 960333", "Exact Co"},
            {"Dial Ben", "0161-496 0000", "Dial Co"}});
    // The contacts overlap the book on purpose: loser holds the same numbers as Exact Anna and
    // Dial Ben, to show the book winning; nameless has a company but no name, and the cases leave
    // such a call to the network.
    VCardContact vic{"Vic Card", "VC Ltd", {{"+44 1632 960444", {}}}, {}, {}};
    VCardContact dan{"Dan Digits", "", {{"(0800) 123-456", {}}}, {}, {}};
    VCardContact loser{"Book Wins", "Nobody", {{"01632 960333", {}}, {"0161 496 0000", {}}}, {}, {}};
    VCardContact nameless{"", "No Name Ltd", {{"0300 000 000", {}}}, {}, {}};
    // The index is built with the country's number forms; with no country the cases expect
    // contacts to match by digits alone, so "(0800) 123-456" matches 0800123456.
    auto index = std::make_shared<ContactIndex>(NumberForms(country));
    index->Add({vic, dan, loser, nameless});
    f.names.SetNumbers(NumberSettings{country});
    f.names.SetContacts(std::move(index));
}

TEST(CallerNames, EachSourceInItsTurn) {
    const NamingCase cases[] = {
        {"phone book exact, also over a contact", "", true, "01632 960333", "Exact Anna", "Exact Co", Source::PhoneBook},
        {"phone book exact wins over an earlier entry in another form", "GB", true, "01632 960333", "Exact Anna",
         "Exact Co", Source::PhoneBook},
        {"phone book by telephone number: the first entry in table order", "GB", true, "01632960333", "Form Anna",
         "Form Co", Source::PhoneBook},
        {"phone book by telephone number from the 00 form", "GB", true, "00441632960333", "Form Anna", "Form Co",
         Source::PhoneBook},
        {"without a country the address book compares digits", "", true, "01632960333", "Book Wins", "Nobody",
         Source::AddressBook},
        {"address book by digits, brackets and dashes aside", "", true, "0800 123456", "Dan Digits", "",
         Source::AddressBook},
        {"address book by telephone number", "GB", true, "01632 960444", "Vic Card", "VC Ltd", Source::AddressBook},
        {"no country: another form is no match, the network names it", "", true, "01632 960444", "NET NAME", "",
         Source::Network},
        {"a contact without a name leaves it to the network", "", true, "0300000000", "NET NAME", "",
         Source::Network},
        {"dialled: the exact prefix rule", "", false, "01614960000", "Dial Ben", "Dial Co", Source::PhoneBook},
        {"dialled: phone book by telephone number", "GB", false, "00441632960333", "Form Anna", "Form Co",
         Source::PhoneBook},
        {"dialled: address book by telephone number", "GB", false, "01632960444", "Vic Card", "VC Ltd",
         Source::AddressBook},
        {"dialled: address book by digits", "", false, "0800123456", "Dan Digits", "", Source::AddressBook},
        {"dialled: nobody", "GB", false, "01632960555", "", "", Source::None},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.what);
        CallFixture f;
        BookAndContacts(f, c.country);
        // The network's name is what the window reports; the cases expect it only when neither the
        // book nor the contacts name the call.
        f.window.networkName = "NET NAME";
        Source source = Source::None;
        // The subscriber keeps the source of the last Ring or Dialled event; starting at None
        // means a call that raises no such event also reads as None.
        f.publisher.Add("test", [&](const CallEvent& event) {
            if (event.kind == CallEvent::Kind::Ring || event.kind == CallEvent::Kind::Dialled)
                source = event.nameSource;
        });
        if (c.incoming) {
            f.handler.IncomingNumber(c.number);
        } else {
            // A dialled number needs the full off hook, digits, on hook sequence, since the cases
            // name it by digits that begin with an entry's number.
            f.handler.HookEvent(HOOK_EVENT_OFF_HOOK);
            for (const char* digit = c.number; *digit != '\0'; ++digit) f.handler.DialledCharacter(std::string(1, *digit));
            f.handler.HookEvent(HOOK_EVENT_ON_HOOK);
        }
        EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), c.name);
        // A ring named by the network gets "Unknown Company" in the live grid, as the network
        // gives no company; every other case expects the case's own company.
        EXPECT_EQ(f.live.Cell(LIVE_COMPANY, 1), c.incoming && c.source == Source::Network ? "Unknown Company"
                                                                                         : std::string(c.company));
        EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 1), c.name);
        EXPECT_EQ(source, c.source);
    }
}

// A phone book edited after a look-up by telephone number is looked at
// again: the keys follow the Number column.
TEST(CallerNames, TheBookByTelephoneNumberFollowsEdits) {
    CallFixture f;
    f.Book({{"Old", "+44 1632 960333", "Co"}});
    f.names.SetNumbers(NumberSettings{"GB"});
    // Incoming gives an empty result when nothing matches, hence the EXPECT_FALSE checks below;
    // here 01632960333 matches the international form only because GB is the country.
    EXPECT_EQ(f.names.Incoming("01632960333")->name, "Old");
    f.phoneBook.SetCell(PHONE_BOOK_NUMBER, 1, "+44 1632 960999");
    EXPECT_FALSE(f.names.Incoming("01632960333"));
    f.phoneBook.InsertEntry(1);
    f.phoneBook.SetCell(PHONE_BOOK_NAME, 1, "New");
    // The new row 1 is in 00 form, so with GB it is the same telephone number again.
    f.phoneBook.SetCell(PHONE_BOOK_NUMBER, 1, "0044 1632 960333");
    EXPECT_EQ(f.names.Incoming("01632960333")->name, "New");
    // Without a country, neither a byte-for-byte nor a digits-only comparison matches "0044 1632
    // 960333" against 01632960333.
    f.names.SetNumbers(NumberSettings{""});
    EXPECT_FALSE(f.names.Incoming("01632960333"));
}

// Calls the unit kept are named the same way.
TEST(CallerNames, KeptCallsTooAndTheNetworkLast) {
    CallFixture f;
    BookAndContacts(f, "GB");
    KeptCallBatch batch(f.log);
    // The third text of each record is the network's name; "X" is overridden by the book and the
    // contacts, and true lets "NET" name the one number nobody else knows. All three records are
    // added.
    EXPECT_EQ(batch.Add(f.log,
                        {{"07-00 01-MAR", "01632960333", "X"}, {"07-01 01-MAR", "01632 960444", "X"},
                         {"07-02 01-MAR", "0207 946 0000", "NET"}},
                        f.names, true, f.clock),
              3u);
    // Each record goes in on top, so the first (07-00) ends in row 3 and the last (07-02) in row
    // 1.
    EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 3), "Form Anna");
    EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 2), "Vic Card");
    EXPECT_EQ(f.log.Cell(CALL_LOG_COMPANY, 2), "VC Ltd");
    EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 1), "NET");
}

}  // namespace
}  // namespace calltest
