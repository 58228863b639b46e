/*
 * Scans the phone-book rows 1 to EntryCount() for an entry that matches the number, either by its
 * digits with separators dropped or, when a country is set, by NumberKey.
 */
#include "app/blocking/BookNamesNumber.h"

#include <optional>
#include <string>

#include "app/blocking/NumberDigits.h"

bool BookNamesNumber(const PhoneBookTable& book, std::string_view number, const NumberForms& forms) {
    const std::optional<std::string> digits = DigitsOfNumber(number);
    // The number is parsed once; an entry only when the digits differ.
    const std::string key = forms.HasCountry() ? forms.NumberKey(number) : std::string();
    // When neither form exists, no entry can match, so the scan is skipped.
    if (!digits && key.empty()) return false;
    for (std::size_t row = 1; row <= book.EntryCount(); ++row) {
        const std::string_view entry = book.CellOrEmpty(PHONE_BOOK_NUMBER, row);
        if (digits && DigitsOfNumber(entry) == digits) return true;
        if (!key.empty() && forms.NumberKey(entry) == key) return true;
    }
    return false;
}
