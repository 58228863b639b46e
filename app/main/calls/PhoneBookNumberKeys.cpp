/*
 * Maps each phone book entry's NumberKey to the first row that has it, rebuilding the map on a
 * look-up whenever the country, the entry count or any Number cell differs from the copy taken at
 * the last build.
 */
#include "app/main/calls/PhoneBookNumberKeys.h"

int PhoneBookNumberKeys::FirstRow(const PhoneBookTable& phoneBook, const NumberForms& forms, std::string_view key) {
    if (!UpToDate(phoneBook, forms)) Build(phoneBook, forms);
    const auto found = firstRow_.find(std::string(key));
    return found == firstRow_.end() ? -1 : found->second;
}

bool PhoneBookNumberKeys::UpToDate(const PhoneBookTable& phoneBook, const NumberForms& forms) const {
    if (!built_ || country_ != forms.Country() || numbers_.size() != phoneBook.EntryCount()) return false;
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        if (phoneBook.CellOrEmpty(PHONE_BOOK_NUMBER, i + 1) != numbers_[i]) return false;
    }
    return true;
}

void PhoneBookNumberKeys::Build(const PhoneBookTable& phoneBook, const NumberForms& forms) {
    built_ = true;
    country_ = forms.Country();
    numbers_.clear();
    firstRow_.clear();
    const std::size_t entries = phoneBook.EntryCount();
    numbers_.reserve(entries);
    for (std::size_t row = 1; row <= entries; ++row) {
        numbers_.emplace_back(phoneBook.CellOrEmpty(PHONE_BOOK_NUMBER, row));
        // try_emplace keeps the first row for a repeated key, so if rows 3 and 7 give the same key
        // the look-up answers 3; numbers whose key is empty are left out.
        if (std::string key = forms.NumberKey(numbers_.back()); !key.empty())
            firstRow_.try_emplace(std::move(key), static_cast<int>(row));
    }
}
