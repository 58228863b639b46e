#pragma once
// Which calls of the call log the user's filter text finds: a call whose
// number, name or company holds the text, letters compared without regard to
// case. With a country set, digits typed also find the same number written
// another way: "01632 960" finds +44 1632 960333, "+44 1632" finds
// 01632-960333, and a complete number in any form finds every form of it.
// Only the rows shown change; the call log itself never does.
//
// Texts are the program's single-byte text (Windows-1252). Not for use from
// more than one thread at a time: the other written forms of each number
// are kept once worked out, as working them out is what costs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/calllog/PreparedNumberForms.h"
#include "app/numbers/NumberForms.h"

class CallFilter {
public:
    explicit CallFilter(NumberForms forms = NumberForms());

    // The text the user typed; spaces at either end are not part of it.
    void SetText(std::string_view typed);
    // True when there is nothing to filter by: every call is found.
    bool Empty() const { return folded_.empty(); }

    bool Matches(std::string_view number, std::string_view name, std::string_view company) const;

    // The country numbers are compared for; empty for none.
    const std::string& Country() const { return forms_.Country(); }
    // Forms worked out ahead: looked in before any number is parsed here.
    // Ignored when they were made for another country.
    void UsePrepared(std::shared_ptr<const PreparedNumberForms> prepared);

private:
    // A number's other written forms that typed digits are looked for in:
    // the country's national form (digits only) and its key, each empty for
    // none. Worked out the first time they are needed unless prepared: the
    // number library's parse is what costs.
    const NumberForms::WrittenForms& FormsOf(std::string_view number) const;

    NumberForms forms_;
    std::shared_ptr<const PreparedNumberForms> prepared_;
    std::string folded_;      // the typed text, letters in lower case
    std::string digits_;      // the typed text without separators, when it is all digits (and +)
    std::string typedKey_;    // the typed text as a complete number, when it is one
    // Looked up by the table's own text, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    mutable std::unordered_map<std::string, NumberForms::WrittenForms, TextHash, std::equal_to<>> shapes_;
};

// True when `haystack` holds `needle`, letters of Windows-1252 compared
// without regard to case. `needle` must already be in lower case.
bool ContainsFolded(std::string_view haystack, std::string_view foldedNeedle);

// `text` with every Windows-1252 capital letter turned into its small letter.
std::string FoldCase(std::string_view text);
