/*
 * Tests NumberForms, which compares and converts written phone numbers for one country, along with
 * the free functions IsKnownCountry and DigitsKey. Each table row checks one call against its
 * expected result, and SameNumber is checked in both argument orders. The FormsOf test ties the
 * one-parse result to NumberKey and ToNational for every country and text listed. An empty or
 * unknown country must fall back to byte-exact behaviour.
 */
#include "app/numbers/NumberForms.h"

#include <gtest/gtest.h>

namespace {

struct SameCase {
    const char* country;
    const char* a;
    const char* b;
    bool same;
};

TEST(NumberForms, ComparesWrittenFormsAsNumbersOfTheCountry) {
    const SameCase cases[] = {
        // national, international, 00 and the characters people write between digits
        {"GB", "01632960333", "+44 1632 960333", true},
        {"GB", "01632 960333", "0044 1632 960333", true},
        {"GB", "(01632) 960-333", "+441632960333", true},
        {"GB", "01632.960.333", "01632 960 333", true},
        {"gb", "+44 (0)1632 960333", "01632960333", true},
        {"DE", "030 1234567", "+49 30 1234567", true},
        {"DE", "0049 (30) 123-4567", "030/1234567", true},
        // a different number, or the same digits in another country
        {"GB", "01632960333", "01632960334", false},
        {"GB", "01632960333", "+49 1632960333", false},
        {"DE", "030 1234567", "0030 1234567", false},
        // short and service codes never match a longer number
        {"GB", "999", "01999", false},
        {"GB", "999", "+44999", false},
        {"GB", "118118", "0118 118", false},
        {"GB", "112", "0112 496 0000", false},
        {"GB", "0800 1111", "0800 111 1111", false},
        // a subscriber number without its area code matches nothing else
        {"GB", "960333", "01632 960333", false},
        {"DE", "1234567", "030 1234567", false},
        // freephone and non-geographic numbers in their own forms
        {"GB", "0800 123 4567", "+44 800 1234567", true},
        {"GB", "0300 123 4567", "0044 300 123 4567", true},
        // texts that are not numbers: only byte-exact
        {"GB", "Number Withheld", "Number Withheld", true},
        {"GB", "Number Withheld", "Number Unavailable", false},
        {"GB", "", "", true},
        {"GB", "", "01632960333", false},
        {"GB", "999", "999", true},
        // an extension is part of the number
        {"GB", "01632 960333 ext. 12", "+44 1632 960333 x12", true},
        {"GB", "01632 960333 ext. 12", "01632 960333", false},
        // no country, or one the library does not know: byte for byte only
        {"", "01632960333", "+44 1632 960333", false},
        {"", "01632 960333", "01632960333", false},
        {"", "01632960333", "01632960333", true},
        {"ZZ", "01632960333", "+441632960333", false},
        {"United Kingdom", "01632960333", "+441632960333", false},
    };
    for (const auto& c : cases) {
        const NumberForms forms(c.country);
        // Checking both orders means any asymmetry in SameNumber fails a row.
        EXPECT_EQ(forms.SameNumber(c.a, c.b), c.same) << c.country << ": " << c.a << " / " << c.b;
        EXPECT_EQ(forms.SameNumber(c.b, c.a), c.same) << c.country << ": " << c.b << " / " << c.a;
    }
}

// Keys are the international form with a ";ext=" suffix for an extension. Short codes, texts that
// are not numbers, and an empty country all give an empty key.
TEST(NumberForms, KeyIsTheInternationalFormOrEmpty) {
    const struct {
        const char* country;
        const char* text;
        const char* key;
    } cases[] = {
        {"GB", "(01632) 960-333", "+441632960333"},
        {"GB", "+1 201-555-0123", "+12015550123"},
        {"DE", "030 1234567", "+49301234567"},
        {"GB", "01632 960333 ext 7", "+441632960333;ext=7"},
        {"GB", "999", ""},
        {"GB", "Number Withheld", ""},
        {"GB", "", ""},
        {"", "01632960333", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberForms(c.country).NumberKey(c.text), c.key) << c.country << ": " << c.text;
    }
}

TEST(NumberForms, ToNationalTurnsTheCountrysOwnInternationalForms) {
    const struct {
        const char* country;
        const char* text;
        // nullopt when the text is not an international form of the country's own number, is
        // already national, is a short code, or no country is set.
        std::optional<std::string> national;
    } cases[] = {
        {"GB", "+44 1632 960333", "01632960333"},
        {"GB", "0044 (1632) 960-333", "01632960333"},
        {"DE", "+49 30 1234567", "0301234567"},
        {"US", "011 44 1632 960333", std::nullopt},  // another country's number
        {"US", "+1 (201) 555-0123", "2015550123"},
        {"GB", "+49 30 1234567", std::nullopt},
        {"GB", "01632 960333", std::nullopt},  // already national
        {"GB", "+44 999", std::nullopt},
        {"GB", "Number Withheld", std::nullopt},
        {"", "+44 1632 960333", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberForms(c.country).ToNational(c.text), c.national) << c.country << ": " << c.text;
    }
}

TEST(NumberForms, FormsOfOneParseGiveTheKeyAndTheNationalForm) {
    const char* texts[] = {"+44 1632 960333", "0044 (1632) 960-333", "01632 960333", "+49 30 1234567",
                           "011 44 1632 960333", "+1 (201) 555-0123", "01632 960333 ext 7", "+44 1632 960333 x12",
                           "999", "+44 999", "960333", "Number Withheld", ""};
    for (const char* country : {"GB", "DE", "US", ""}) {
        const NumberForms forms(country);
        for (const char* text : texts) {
            const NumberForms::WrittenForms written = forms.FormsOf(text);
            EXPECT_EQ(written.key, forms.NumberKey(text)) << country << ": " << text;
            // ToNational's nullopt corresponds to an empty national string in WrittenForms.
            EXPECT_EQ(written.national, forms.ToNational(text).value_or("")) << country << ": " << text;
        }
    }
}

TEST(NumberForms, CountryIsCheckedAgainstTheLibrary) {
    // Country codes are accepted in either case and stored upper-case. An unknown code leaves the
    // forms without a country.
    EXPECT_TRUE(IsKnownCountry("GB"));
    EXPECT_TRUE(IsKnownCountry("de"));
    EXPECT_FALSE(IsKnownCountry(""));
    EXPECT_FALSE(IsKnownCountry("XX"));
    EXPECT_EQ(NumberForms("de").Country(), "DE");
    EXPECT_FALSE(NumberForms("XX").HasCountry());
}

TEST(DigitsKey, DropsOnlyTheSeparators) {
    // The expected keys drop spaces, brackets, dots and dashes but keep a leading '+' and, in "123
    // ext 4", the letters. A text with no digits gives an empty key.
    EXPECT_EQ(DigitsKey("(01632) 960-333"), "01632960333");
    EXPECT_EQ(DigitsKey("01632.960.333"), "01632960333");
    EXPECT_EQ(DigitsKey("+44 1632 960333"), "+441632960333");
    EXPECT_EQ(DigitsKey("123 ext 4"), "123ext4");
    EXPECT_EQ(DigitsKey("Number Withheld"), "");
    EXPECT_EQ(DigitsKey(" - "), "");
}

}  // namespace
