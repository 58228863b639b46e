/*
 * These tests check the vCard import. ReadVCards parses the text, and PlanVCardImport makes one
 * entry for each TEL line of a contact. It leaves out numbers already in the book or earlier in
 * the file and counts those in skipped. NumberForms built with a country lets differently written
 * forms of one number count as the same; without a country, only identical bytes match.
 */
#include "app/phonebook/VCardImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PhoneBookTable BookWithNumbers(const std::vector<std::string>& numbers) {
    PhoneBookTable book;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The first number fills the blank entry of the new book at row 1, and each later number
        // goes into a row appended by InsertEntry, which returns that row. With no numbers, the
        // book is left with only its blank entry.
        const std::size_t row = i == 0 ? 1 : book.InsertEntry(book.RowCount());
        book.SetCell(PHONE_BOOK_NAME, row, "Entry " + std::to_string(i));
        book.SetCell(PHONE_BOOK_NUMBER, row, numbers[i]);
    }
    return book;
}

std::string Card(const std::string& name, const std::vector<std::string>& numbers) {
    // This is the smallest vCard 3.0 text the cases need: a name and one TEL line for each number.
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n";
    for (const std::string& number : numbers) card += "TEL;TYPE=HOME:" + number + "\r\n";
    return card + "END:VCARD\r\n";
}

TEST(VCardImportTest, EachNumberOfAContactIsOneEntryWithTheContactsDetails) {
    // The address fields map as follows. The PO box and the country are dropped, "Unit 4" goes to
    // address 2, the street to address 1, and the town, county and postcode to their own columns.
    // ORG parts are joined with ", ". The second card has no FN, so the name is built from N as
    // given name then family name. The third card has no TEL line, so it yields no entry and is
    // not counted as skipped.
    const std::string text =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Tobias Fenwick\r\nN:Fenwick;Tobias;;;\r\n"
        "ORG:Fenwick & Daughters;Removals\r\n"
        "ADR;TYPE=WORK:PO Box 7;Unit 4;1 Mill Lane;Ashby;Leics;LE65 1AA;United Kingdom\r\n"
        "NOTE:Calls on Sundays\r\nTEL;TYPE=WORK:01632 960333\r\nTEL;TYPE=CELL:+44 7700 900555\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lumen;Ada\r\nTEL:(01632) 960-999\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Number\r\nORG:Nowhere\r\nEND:VCARD\r\n";
    // The empty book holds only its blank entry, and NumberForms() carries no country.
    const VCardImport import = PlanVCardImport(ReadVCards(text), PhoneBookTable(), NumberForms());

    const std::vector<PhoneBookEntry> expected = {
        {"Tobias Fenwick", "01632 960333", "Fenwick & Daughters, Removals", "1 Mill Lane", "Unit 4", "Ashby", "Leics",
         "LE65 1AA", "Calls on Sundays", ""},
        {"Tobias Fenwick", "+44 7700 900555", "Fenwick & Daughters, Removals", "1 Mill Lane", "Unit 4", "Ashby",
         "Leics", "LE65 1AA", "Calls on Sundays", ""},
        {"Ada Lumen", "(01632) 960-999", "", "", "", "", "", "", "", ""},
    };
    EXPECT_EQ(import.entries, expected);
    EXPECT_EQ(import.skipped, 0u);
}

struct SkipCase {
    const char* what;
    const char* country;
    std::vector<std::string> book;
    std::string vcf;
    std::vector<std::string> added;
    std::size_t skipped;
};

TEST(VCardImportTest, NumbersAlreadyThereAreSkippedAndCounted) {
    const SkipCase cases[] = {
        {"the same bytes as an entry", "", {"01632 960333"}, Card("A", {"01632 960333", "01632 960444"}),
         {"01632 960444"}, 1},
        {"another form without a country is another number", "", {"01632960333"}, Card("A", {"+44 1632 960333"}),
         {"+44 1632 960333"}, 0},
        {"another form with a country", "GB", {"01632960333"},
         Card("A", {"+44 1632 960333", "0044 (1632) 960-333", "01632 960444"}), {"01632 960444"}, 2},
        {"twice in the file", "", {}, Card("A", {"01632 960333"}) + Card("B", {"01632 960333"}), {"01632 960333"},
         1},
        {"twice in the file in two forms, with a country", "GB", {},
         Card("A", {"01632 960333"}) + Card("B", {"+441632960333"}), {"01632 960333"}, 1},
        {"short numbers only as written", "GB", {"999"}, Card("A", {"999", "112"}), {"112"}, 1},
        {"an empty book's blank entry does not count", "GB", {""}, Card("A", {"01632 960333"}), {"01632 960333"}, 0},
    };
    for (const SkipCase& c : cases) {
        const VCardImport import = PlanVCardImport(ReadVCards(c.vcf), BookWithNumbers(c.book), NumberForms(c.country));
        std::vector<std::string> added;
        // Only the number column of each planned entry is compared.
        for (const PhoneBookEntry& entry : import.entries) added.push_back(entry[PHONE_BOOK_NUMBER]);
        EXPECT_EQ(added, c.added) << c.what;
        EXPECT_EQ(import.skipped, c.skipped) << c.what;
    }
}

}  // namespace
