#pragma once
// The same telephone number in its different written forms: 01632 960333,
// +44 1632 960333, 0044 (1632) 960-333 and 01632.960.333 are one number in
// the United Kingdom. Comparison is done by libphonenumber, for one country
// (an ISO 3166 region); without a country only byte-exact equality counts.
//
// Every function here may be called from any thread: the number library's
// shared instance is only read.

#include <optional>
#include <string>
#include <string_view>

class NumberForms {
public:
    // `country` is case-insensitive; an empty or unknown region means no
    // country.
    explicit NumberForms(std::string_view country = {});

    bool HasCountry() const { return !country_.empty(); }
    // The region in capitals, or empty.
    const std::string& Country() const { return country_; }

    // A canonical key for look-ups: "+<country code><national number>" (and
    // ";ext=<digits>" when the text carries an extension). Empty without a
    // country and for text that is not a complete telephone number of some
    // country: a short or service code (999, 112, 118118), a subscriber number
    // without its area code, a withheld-number text.
    std::string NumberKey(std::string_view text) const;

    // True when both texts are the same byte for byte, or, with a country,
    // when both are complete numbers with the same NumberKey.
    bool SameNumber(std::string_view a, std::string_view b) const;

    // For a number written in international form (+CC or the country's
    // international prefix, such as 00CC) that belongs to this country: its
    // national form as digits only (+44 1632 960333 gives 01632960333).
    // Nothing for any other text, or without a country.
    std::optional<std::string> ToNational(std::string_view text) const;

    // NumberKey and ToNational of one text (empty where they give nothing),
    // from a single parse: for working out many numbers at once.
    struct WrittenForms {
        std::string key;
        std::string national;
    };
    WrittenForms FormsOf(std::string_view text) const;

private:
    std::string country_;
};

// True when `country` (case-insensitive) is a region the number library knows.
bool IsKnownCountry(std::string_view country);

// The text without spaces, dashes, dots and round brackets, the characters
// people put between the digits of a number; empty when no digit is left.
// Every other character stays, so "123 ext 4" does not turn into "1234".
std::string DigitsKey(std::string_view text);
