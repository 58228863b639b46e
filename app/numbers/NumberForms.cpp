/*
 * Compares and rewrites telephone numbers through libphonenumber's shared instance, always for the
 * one region held in `country_`. A text is parsed in that region and kept only if the library
 * calls it a possible number. A kept number is turned into an E.164 key, with the extension added,
 * or into a digits-only national form. The constructor stores the region in capitals only when the
 * library knows it, and every member returns nothing at once on an empty `country_`, so without a
 * country the library is never touched. DigitsKey stands apart and uses no library.
 */
#include "app/numbers/NumberForms.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <cctype>
#include <set>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 out of the negative range, for which
    // std::toupper is undefined.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The parsed number when `text` is a complete number (not a short code or a
// subscriber number without its area code) read in `country`.
std::optional<PhoneNumber> ParseComplete(std::string_view text, const std::string& country, bool keepRaw) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    const std::string input(text);
    // NationalOf reads country_code_source, which the library records only when it keeps the raw
    // input, so the callers that need a national form ask for it.
    const auto error = keepRaw ? util.ParseAndKeepRawInput(input, country, &number)
                               : util.Parse(input, country, &number);
    if (error != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
    if (util.IsPossibleNumberWithReason(number) != PhoneNumberUtil::IS_POSSIBLE) return std::nullopt;
    return number;
}

std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

}  // namespace

bool IsKnownCountry(std::string_view country) {
    std::set<std::string> regions;
    PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
    return regions.count(Upper(country)) > 0;
}

NumberForms::NumberForms(std::string_view country) {
    // Without a country the number library is not asked at all: its first
    // use builds its tables, which is not worth doing for nothing.
    if (!country.empty() && IsKnownCountry(country)) country_ = Upper(country);
}

namespace {

std::string KeyOf(const PhoneNumber& number) {
    std::string key;
    PhoneNumberUtil::GetInstance()->Format(number, PhoneNumberUtil::E164, &key);
    // For example, +44 1632 960333 with extension 12 gives "+441632960333;ext=12", so the same
    // line with different extensions gets different keys.
    if (number.has_extension() && !number.extension().empty()) key += ";ext=" + number.extension();
    return key;
}

// The national form when `number` was written in international form and
// belongs to `country`.
std::optional<std::string> NationalOf(const PhoneNumber& number, const std::string& country) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const auto source = number.country_code_source();
    // Only text written as +CC or with an international prefix passes here: 01632 960333 read in
    // GB comes from the default country and gives nothing.
    if (source != PhoneNumber::FROM_NUMBER_WITH_PLUS_SIGN && source != PhoneNumber::FROM_NUMBER_WITH_IDD) {
        return std::nullopt;
    }
    // An international number of another country, such as +49 with GB as the country, keeps its
    // international form.
    if (number.country_code() != util.GetCountryCodeForRegion(country)) return std::nullopt;
    std::string national;
    util.Format(number, PhoneNumberUtil::NATIONAL, &national);
    // The NATIONAL format puts spaces in (01632 960333), and they are dropped to give 01632960333.
    national = DigitsOnly(national);
    if (national.empty()) return std::nullopt;
    return national;
}

}  // namespace

std::string NumberForms::NumberKey(std::string_view text) const {
    if (country_.empty()) return {};
    const auto number = ParseComplete(text, country_, false);
    if (!number) return {};
    return KeyOf(*number);
}

bool NumberForms::SameNumber(std::string_view a, std::string_view b) const {
    // Checking for equal bytes first lets texts that are not numbers, such as a withheld-number
    // text, match themselves even without a country.
    if (a == b) return true;
    const std::string key = NumberKey(a);
    // Two texts that both fail to parse have equal empty keys, so an empty key never counts as a
    // match.
    return !key.empty() && key == NumberKey(b);
}

std::optional<std::string> NumberForms::ToNational(std::string_view text) const {
    if (country_.empty()) return std::nullopt;
    const auto number = ParseComplete(text, country_, true);
    if (!number) return std::nullopt;
    return NationalOf(*number, country_);
}

NumberForms::WrittenForms NumberForms::FormsOf(std::string_view text) const {
    if (country_.empty()) return {};
    const auto number = ParseComplete(text, country_, true);
    if (!number) return {};
    return WrittenForms{KeyOf(*number), NationalOf(*number, country_).value_or(std::string())};
}

std::string DigitsKey(std::string_view text) {
    std::string out;
    bool hasDigit = false;
    for (char c : text) {
        // Example: "(01632) 960-333" gives "01632960333", while "123 ext 4" gives "123ext4",
        // because letters stay.
        if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
        if (c >= '0' && c <= '9') hasDigit = true;
        out += c;
    }
    return hasDigit ? out : std::string();
}
