/*
 * Tests that ReadVCards turns vCard text of versions 2.1, 3.0 and 4.0 into contacts with a name, a
 * company, numbers, number types, an address and a note, and tests DecodeQuotedPrintable on its
 * own. A table of card shapes runs through one loop, and each shape must give exactly one contact.
 * Separate tests cover the fields beyond name and company, and the text that lies outside cards.
 */
#include "app/contacts/VCard.h"
#include "app/contacts/VCardText.h"

#include <gtest/gtest.h>

namespace {

// One table row: what labels a failure, text is the whole input, and the other fields describe the
// single expected contact.
struct Shape {
    const char* what;
    std::string text;
    std::string name;
    std::string company;
    std::vector<std::string> numbers;
};

// The numbers of a contact in card order, for comparing with the expected list.
std::vector<std::string> Numbers(const VCardContact& contact) {
    std::vector<std::string> numbers;
    for (const auto& tel : contact.tels) numbers.push_back(tel.number);
    return numbers;
}

TEST(VCardReader, ReadsTheShapesOfEachVersion) {
    // The expected values show the reading rules. Only the first space or tab of a folded line is
    // dropped, so "  Quill" keeps one space. N's parts come out as prefix, given, additional,
    // family, suffix. Escaped commas and semicolons lose their backslash, and ORG units are joined
    // with ", ". UTF-8 text becomes single-byte text, where accents outside it are stripped and
    // other letters become '?'.
    const Shape shapes[] = {
        {"3.0 with CRLF", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Tobias Fenwick\r\nORG:Fenwick Joinery\r\n"
                          "TEL;TYPE=WORK,VOICE:01632 960333\r\nEND:VCARD\r\n",
         "Tobias Fenwick", "Fenwick Joinery", {"01632 960333"}},
        {"LF only, lower-case names", "begin:vcard\nversion:3.0\nfn:Ines Marlow\ntel:01632960444\nend:vcard\n",
         "Ines Marlow", "", {"01632960444"}},
        {"folded with a space and a tab",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nora\r\n  Quill\r\nTEL:+44 1632\r\n\t960111\r\nEND:VCARD\r\n",
         "Nora Quill", "", {"+44 1632960111"}},
        {"N when there is no FN", "BEGIN:VCARD\nVERSION:2.1\nN:Quill;Nora;J;Dr;PhD\nTEL:1\nEND:VCARD\n",
         "Dr Nora J Quill PhD", "", {"1"}},
        {"an empty FN gives way to N", "BEGIN:VCARD\nVERSION:3.0\nFN:\nN:Quill;Nora;;;\nEND:VCARD\n", "Nora Quill",
         "", {}},
        {"ORG units and escapes", "BEGIN:VCARD\nVERSION:3.0\nFN:Smith\\, John\nORG:Acme\\; Sons;Sales\nEND:VCARD\n",
         "Smith, John", "Acme; Sons, Sales", {}},
        {"4.0 tel: URI with parameters",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Uri\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+44-1632-960333;ext=5\n"
         "TEL;TYPE=cell:tel:07700900555\nEND:VCARD\n",
         "Uri", "", {"+44-1632-960333", "07700900555"}},
        {"grouped properties", "BEGIN:VCARD\nVERSION:3.0\nitem1.FN:Grouped\nitem2.TEL:0123\nEND:VCARD\n", "Grouped",
         "", {"0123"}},
        {"2.1 quoted-printable with a soft line break and a charset",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=C3=A9e M=\r\n=C3=BCller\r\n"
         "TEL;HOME;VOICE:0123\r\nEND:VCARD\r\n",
         "Ren\xE9" "e M\xFCller", "", {"0123"}},
        {"2.1 bare QUOTED-PRINTABLE in Latin-1",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:G=F6tz;J=FCrgen\nEND:VCARD\n",
         "J\xFCrgen G\xF6tz", "", {}},
        {"UTF-8 outside the code page", "BEGIN:VCARD\nVERSION:4.0\nFN:\xC5\x81ukasz \xC8\x98tef\xC4\x83n \xE6\x9D\x8E\n"
                                       "ORG:Caf\xC3\xA9 \xE2\x82\xAC\nEND:VCARD\n",
         "Lukasz Stefan ?", "Caf\xE9 \x80", {}},
        {"combining accents are dropped", "BEGIN:VCARD\nVERSION:4.0\nFN:Rene\xCC\x81\nEND:VCARD\n", "Rene", "", {}},
        {"text that is not UTF-8 stays as it was", "BEGIN:VCARD\nVERSION:2.1\nFN:Fran\xE7ois\nEND:VCARD\n",
         "Fran\xE7ois", "", {}},
        {"a pictured card: the picture is skipped",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Pic\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\n BBBB\nTEL:5\nEND:VCARD\n", "Pic", "",
         {"5"}},
        {"a card inside a card (2.1 AGENT) is not a second contact",
         "BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Agent\nTEL:9\nEND:VCARD\nTEL:1\nEND:VCARD\n",
         "Boss", "", {"1"}},
        {"no END still gives the card", "BEGIN:VCARD\nVERSION:3.0\nFN:Cut\nTEL:77", "Cut", "", {"77"}},
        {"a line break in a value becomes a space", "BEGIN:VCARD\nVERSION:3.0\nFN:Two\\nLines\nEND:VCARD\n",
         "Two Lines", "", {}},
    };
    // ASSERT leaves the test at the first shape that gives no contact or more than one, because
    // the checks after it read contacts[0].
    for (const auto& shape : shapes) {
        const auto contacts = ReadVCards(shape.text);
        ASSERT_EQ(contacts.size(), 1u) << shape.what;
        EXPECT_EQ(contacts[0].name, shape.name) << shape.what;
        EXPECT_EQ(contacts[0].company, shape.company) << shape.what;
        EXPECT_EQ(Numbers(contacts[0]), shape.numbers) << shape.what;
    }
}

TEST(VCardReader, ReadsTypesAddressAndNote) {
    const auto contacts = ReadVCards(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ines Marlow\r\nTEL;TYPE=WORK;TYPE=voice:01632 960444\r\n"
        "ADR;TYPE=work:PO Box 1;Suite 2;1 High St\\, Back;Exampleton;Shire;EX1 2AB;UK\r\n"
        "ADR:;;Second;;;;\r\nNOTE:First\\, note\r\nNOTE:second\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 1u);
    const VCardContact& c = contacts[0];
    ASSERT_EQ(c.tels.size(), 1u);
    // Both TYPE parameters are gathered in order and lower-cased, so WORK and voice become work
    // and voice.
    EXPECT_EQ(c.tels[0].types, (std::vector<std::string>{"work", "voice"}));
    // ADR's seven semicolon-separated parts map in order to post box, extended, street, locality,
    // region, postcode and country, and the second ADR does not replace the first.
    EXPECT_EQ(c.address.poBox, "PO Box 1");
    EXPECT_EQ(c.address.extended, "Suite 2");
    EXPECT_EQ(c.address.street, "1 High St, Back");
    EXPECT_EQ(c.address.locality, "Exampleton");
    EXPECT_EQ(c.address.region, "Shire");
    EXPECT_EQ(c.address.postcode, "EX1 2AB");
    EXPECT_EQ(c.address.country, "UK");
    // Only the first NOTE is kept, with its escaped comma unescaped.
    EXPECT_EQ(c.note, "First, note");
}

TEST(VCardReader, ReadsEveryCardOfAFileAndNothingElse) {
    const auto contacts = ReadVCards(
        "junk before\nBEGIN:VCARD\nFN:One\nEND:VCARD\nTEL:outside\n\n"
        "BEGIN:VCARD\nFN:Two\nnot a property\n:\n;;;\nEND:VCARD\n");
    // Junk before, between and after the cards, and lines inside a card that are not known
    // properties, are skipped, so only the two BEGIN..END blocks give contacts.
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].name, "One");
    EXPECT_EQ(contacts[1].name, "Two");
    // The junk lines inside the second card add no number.
    EXPECT_TRUE(contacts[1].tels.empty());
    // Empty input, and an END with no BEGIN, give no contact.
    EXPECT_TRUE(ReadVCards("").empty());
    EXPECT_TRUE(ReadVCards("END:VCARD\n").empty());
}

TEST(VCardText, QuotedPrintable) {
    EXPECT_EQ(DecodeQuotedPrintable("a=3Db"), "a=b");
    // A '=' before CRLF or LF is a soft break and vanishes, and so does a '=' at the very end.
    EXPECT_EQ(DecodeQuotedPrintable("soft=\r\nbreak=\nhere="), "softbreakhere");
    // A '=' not followed by two hex digits is kept as it stands, together with what follows it.
    EXPECT_EQ(DecodeQuotedPrintable("bad=ZZ=4"), "bad=ZZ=4");
    // Hex digits are read in either case, and the result is raw bytes, not UTF-8.
    EXPECT_EQ(DecodeQuotedPrintable("=e9t=E9"), "\xE9t\xE9");
}

}  // namespace
