/*
 * Plans an import without changing the book. Each contact's numbers are checked against the book
 * and against the numbers planned so far, and every new one becomes an entry with the contact's
 * name, company, address and note.
 */
#include "app/phonebook/VCardImport.h"

#include <string>
#include <unordered_set>

namespace {

PhoneBookEntry EntryFor(const VCardContact& contact, const std::string& number) {
    PhoneBookEntry entry(kPhoneBookColumns);
    entry[PHONE_BOOK_NAME] = contact.name;
    entry[PHONE_BOOK_NUMBER] = number;
    entry[PHONE_BOOK_COMPANY] = contact.company;
    entry[PHONE_BOOK_ADDRESS1] = contact.address.street;
    entry[PHONE_BOOK_ADDRESS2] = contact.address.extended;
    entry[PHONE_BOOK_TOWN] = contact.address.locality;
    entry[PHONE_BOOK_COUNTY] = contact.address.region;
    entry[PHONE_BOOK_POSTCODE] = contact.address.postcode;
    entry[PHONE_BOOK_NOTE1] = contact.note;
    return entry;
}

}  // namespace

VCardImport PlanVCardImport(const std::vector<VCardContact>& contacts, const PhoneBookTable& book,
                            const NumberForms& forms) {
    // The book's numbers as telephone numbers, worked out once; a number
    // that is no complete telephone number has no key and is only compared
    // as written.
    std::unordered_set<std::string> keys;
    // Only with a country are the book's numbers keyed; without one, the book is checked through
    // FindEntryByNumber alone.
    if (forms.HasCountry()) {
        for (std::size_t row = 1; row < book.RowCount(); ++row) {
            std::string key = forms.NumberKey(book.CellOrEmpty(PHONE_BOOK_NUMBER, row));
            if (!key.empty()) keys.insert(std::move(key));
        }
    }
    std::unordered_set<std::string> imported;

    VCardImport result;
    for (const VCardContact& contact : contacts) {
        for (const VCardTel& tel : contact.tels) {
            // A TEL without a number has nothing to add.
            if (tel.number.empty()) continue;
            std::string key = forms.NumberKey(tel.number);
            // A number is known when the book holds it as written, when an earlier TEL in this
            // file brought it, or when its key matches a key from the book or from an earlier
            // import. For example, two cards listing the same number add one entry and count one
            // skip.
            const bool known = book.FindEntryByNumber(tel.number) >= 0 || imported.count(tel.number) > 0 ||
                               (!key.empty() && keys.count(key) > 0);
            if (known) {
                ++result.skipped;
                continue;
            }
            // Both sets grow as entries are planned, so a later repeat in the same file is skipped
            // rather than added twice.
            imported.insert(tel.number);
            if (!key.empty()) keys.insert(std::move(key));
            result.entries.push_back(EntryFor(contact, tel.number));
        }
    }
    return result;
}
