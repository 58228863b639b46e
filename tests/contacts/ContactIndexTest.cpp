/*
 * Checks how ContactIndex finds names by telephone number in a small vCard book read with
 * ReadVCards. With no country, numbers match only when their digits are equal. With a country
 * given to NumberForms, the national, 00 and + forms of the same number match each other, and a
 * number of another country does not. The second test adds a later book and checks that a number
 * already present keeps its first contact and that the company comes back with the name.
 */
#include "app/contacts/ContactIndex.h"

#include <gtest/gtest.h>

namespace {

std::vector<VCardContact> Book() {
    return ReadVCards(
        "BEGIN:VCARD\nFN:Tobias Fenwick\nORG:Fenwick Joinery\nTEL:+44 1632 960333\nTEL:(01632) 960-334\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Ines Marlow\nTEL:01632.960.444\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Taxi\nTEL:118 118\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Second Ines\nTEL:01632 960444\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:No Number\nTEL:ask reception\nEND:VCARD\n");
}

TEST(ContactIndex, FindsByDigitsOrAsTelephoneNumbers) {
    const struct {
        const char* country;
        const char* number;
        const char* name;  // nullptr: no contact
    } cases[] = {
        // no country: by digits only
        {"", "01632960334", "Tobias Fenwick"},
        {"", "01632 960-444", "Ines Marlow"},
        {"", "+441632960333", "Tobias Fenwick"},
        {"", "01632960333", nullptr},
        {"", "118118", "Taxi"},
        {"", "0118118", nullptr},
        // a country: as telephone numbers of it
        {"GB", "01632960333", "Tobias Fenwick"},
        {"GB", "0044 1632 960334", "Tobias Fenwick"},
        {"GB", "+44 1632 960444", "Ines Marlow"},
        {"GB", "118118", "Taxi"},
        {"GB", "0118 118", nullptr},
        {"GB", "01632960999", nullptr},
        {"GB", "Number Withheld", nullptr},
        {"GB", "", nullptr},
        {"DE", "01632960333", nullptr},
    };
    for (const auto& c : cases) {
        ContactIndex index{NumberForms(c.country)};
        index.Add(Book());
        const auto found = index.Find(c.number);
        if (c.name == nullptr) {
            // found->name is only streamed when the check fails, which is when found holds a
            // contact.
            EXPECT_FALSE(found) << c.country << ": " << c.number << " found " << found->name;
        } else {
            ASSERT_TRUE(found) << c.country << ": " << c.number;
            EXPECT_EQ(found->name, c.name) << c.country << ": " << c.number;
        }
    }
}

TEST(ContactIndex, GivesTheCompanyAndKeepsTheFirstContactOfANumber) {
    ContactIndex index{NumberForms("GB")};
    index.Add(Book());
    // The later book repeats a number of the first book and adds a new one.
    index.Add(ReadVCards("BEGIN:VCARD\nFN:Later Book\nTEL:01632 960333\nTEL:07700 900555\nEND:VCARD\n"));
    EXPECT_EQ(index.Find("01632960333"), (ContactName{"Tobias Fenwick", "Fenwick Joinery"}));
    EXPECT_EQ(index.Find("07700900555"), (ContactName{"Later Book", ""}));
    // The text of a TEL line that has no digits finds nothing.
    EXPECT_FALSE(index.Find("ask reception"));
}

}  // namespace
