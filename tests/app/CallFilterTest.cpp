#include "app/calllog/CallFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* country;
    const char* typed;
    const char* number;
    const char* name;
    const char* company;
    bool found;
};

// Windows-1252 bytes for the accented names.
const std::string kEmile = "\xC9mile";         // Émile
const std::string kSmallEmile = "\xE9mile";    // émile
const std::string kSTimes = "A\xD7" "B";       // A×B
const std::string kSmallTimes = "a\xF7" "b";   // a÷b

const Case kCases[] = {
    // Nothing typed, or only spaces: every call, also an empty row.
    {"", "", "", "", "", true},
    {"", "   ", "01632960333", "Ann", "", true},
    // Number, name or company, anywhere in the text, in any case.
    {"", "9603", "01632960333", "", "", true},
    {"", "ann", "01632960333", "JOANNA Smith", "", true},
    {"", "ACME", "01632960333", "", "Acme Removals", true},
    {"", " acme ", "01632960333", "", "Acme Removals", true},
    {"", "acme", "01632960333", "Ann", "Lumen", false},
    {"", "Ann Smith", "01632960333", "Ann  Smith", "", false},
    // Without a country, digits are compared as written.
    {"", "01632960", "01632 960333", "", "", false},
    {"", "01632 960", "01632 960333", "", "", true},
    {"", "01632960333", "+44 1632 960333", "", "", false},
    // With a country, separators do not count, and the other forms of the
    // number are found too.
    {"GB", "01632960", "01632 960333", "", "", true},
    {"GB", "01632 960", "(01632) 960-333", "", "", true},
    {"GB", "01632 960", "+44 1632 960333", "", "", true},
    {"GB", "01632 960", "0044 1632 960333", "", "", true},
    {"GB", "+44 1632", "01632.960.333", "", "", true},
    {"GB", "+441632960333", "01632 960333", "", "", true},
    {"GB", "0044 1632 960333", "01632-960333", "", "", true},
    {"gb", "1632 960", "01632 960333", "", "", true},
    {"GB", "01632 960", "01632 961333", "", "", false},
    // A number of another country has no national form here.
    {"GB", "0301", "+49 30 1234567", "", "", false},
    {"GB", "+4930", "+49 30 1234567", "", "", true},
    // Short and service numbers, withheld texts: only as written.
    {"GB", "999", "999", "", "", true},
    {"GB", "118", "118118", "", "", true},
    {"GB", "0", "P", "", "", false},
    // Letters with digits are a name or a company, not a number.
    {"GB", "3m", "01632 960333", "", "3M UK", true},
    {"GB", "ext 4", "01632 960333 ext 4", "", "", true},
    // Letters of the code page fold too; other characters stay as they are.
    {"", kSmallEmile.c_str(), "", kEmile.c_str(), "", true},
    {"", "\x9A" "ar", "", "\x8A" "ARKA", "", true},
    {"", kSmallTimes.c_str(), "", kSTimes.c_str(), "", false},
};

TEST(CallFilterTest, FindsCallsByNumberNameOrCompany) {
    for (const Case& c : kCases) {
        CallFilter filter{NumberForms(c.country)};
        filter.SetText(c.typed);
        EXPECT_EQ(filter.Matches(c.number, c.name, c.company), c.found)
            << "country '" << c.country << "' typed '" << c.typed << "' number '" << c.number << "' name '"
            << c.name << "' company '" << c.company << "'";
    }
}

TEST(CallFilterTest, OneFilterAnswersEachNewTextOverTheSameNumbers) {
    // The forms worked out for a number while one text was typed serve the
    // next text too, and give the same answers as a new filter.
    CallFilter filter{NumberForms("GB")};
    const char* numbers[] = {"+44 1632 960333", "01632 960999", "020 7946 0000"};
    for (const char* typed : {"0163", "01632 9609", "+44 20", "020 7946", "", "x"}) {
        filter.SetText(typed);
        CallFilter fresh{NumberForms("GB")};
        fresh.SetText(typed);
        for (const char* number : numbers) {
            EXPECT_EQ(filter.Matches(number, "", ""), fresh.Matches(number, "", "")) << typed << " / " << number;
        }
    }
    filter.SetText("+44 20");
    EXPECT_TRUE(filter.Matches("020 7946 0000", "", ""));
    EXPECT_FALSE(filter.Matches("01632 960999", "", ""));
    EXPECT_FALSE(filter.Empty());
    filter.SetText("  ");
    EXPECT_TRUE(filter.Empty());
}

TEST(CallFilterTest, FormsPreparedAheadAnswerAsFormsWorkedOutOnTheWay) {
    // Some numbers prepared, some not; forms prepared for another country
    // are not used (their national forms would be another country's).
    const std::vector<std::string> numbers = {"+44 1632 960333", "0044 20 7946 0000", "01632 960999",
                                              "+49 30 1234567", "999"};
    const auto preparedGb = std::make_shared<const PreparedNumberForms>(
        NumberForms("GB"), std::vector<std::string>(numbers.begin(), numbers.begin() + 3));
    const auto preparedDe = std::make_shared<const PreparedNumberForms>(NumberForms("DE"), numbers);
    EXPECT_EQ(preparedGb->Size(), 3u);
    for (const char* typed : {"0163", "01632 9603", "+44 20", "020 7946", "+4930", "0301", "999", "01632960333"}) {
        CallFilter fresh{NumberForms("GB")};
        fresh.SetText(typed);
        for (const auto& prepared : {preparedGb, preparedDe}) {
            CallFilter filter{NumberForms("GB")};
            filter.UsePrepared(prepared);
            filter.SetText(typed);
            for (const std::string& number : numbers) {
                EXPECT_EQ(filter.Matches(number, "", ""), fresh.Matches(number, "", ""))
                    << typed << " / " << number << " prepared for " << prepared->Country();
            }
        }
    }
}

TEST(CallFilterTest, PreparingStopsWhenAsked) {
    std::stop_source stop;
    stop.request_stop();
    const PreparedNumberForms prepared(NumberForms("GB"), {"01632 960333", "01632 960334"}, stop.get_token());
    EXPECT_EQ(prepared.Size(), 0u);
    EXPECT_EQ(prepared.Find("01632 960333"), nullptr);
}

}  // namespace
