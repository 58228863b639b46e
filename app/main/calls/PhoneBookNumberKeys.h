#pragma once
// The phone book's entries by telephone number in one country's sense, for
// the look-ups that the byte-exact rules answer with nothing. Each entry's
// Number is turned into its NumberKey once; the keys are built again when
// the Number column or the country is no longer what they were built from,
// which a look-up finds out by comparing the column with its copy (far
// cheaper than parsing every number again). Used on one thread.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/numbers/NumberForms.h"
#include "app/phonebook/PhoneBookTable.h"

class PhoneBookNumberKeys {
public:
    // The lowest entry row whose Number has NumberKey `key` under `forms`,
    // or -1. `key` must not be empty.
    int FirstRow(const PhoneBookTable& phoneBook, const NumberForms& forms, std::string_view key);

private:
    bool UpToDate(const PhoneBookTable& phoneBook, const NumberForms& forms) const;
    void Build(const PhoneBookTable& phoneBook, const NumberForms& forms);

    bool built_ = false;
    std::string country_;
    std::vector<std::string> numbers_;  // the Number column the keys are of
    std::unordered_map<std::string, int> firstRow_;
};
