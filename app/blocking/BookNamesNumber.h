#pragma once
// Whether the phone book names a number: an entry with the same digits
// (spaces, dashes, dots and brackets ignored), or, with a country, an entry
// with the same telephone number in another written form. A call the book
// names always rings, so blocking such a number does nothing until the
// entry is removed, which the user is told.

#include <string_view>

#include "app/numbers/NumberForms.h"
#include "app/phonebook/PhoneBookTable.h"

bool BookNamesNumber(const PhoneBookTable& book, std::string_view number, const NumberForms& forms);
