#pragma once
// Contacts of a vCard file turned into phone-book entries: one entry per
// telephone number of a contact, each number as written. A number the book
// already holds is skipped, as is one an earlier card of the same file
// brought in: byte for byte, and with a country set also as the same
// telephone number in another written form.

#include <cstddef>
#include <vector>

#include "app/contacts/VCard.h"
#include "app/numbers/NumberForms.h"
#include "app/phonebook/PhoneBookTable.h"

struct VCardImport {
    std::vector<PhoneBookEntry> entries;  // in the file's order, kPhoneBookColumns texts each
    std::size_t skipped = 0;              // numbers already in the book
};

VCardImport PlanVCardImport(const std::vector<VCardContact>& contacts, const PhoneBookTable& book,
                            const NumberForms& forms);
