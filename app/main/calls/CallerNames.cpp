/*
 * Both look-ups share one fallback chain: the phone book's exact rule picks a row, and only when
 * it finds none are the country-aware number keys and then the contacts tried.
 */
#include "app/main/calls/CallerNames.h"

#include "app/main/calls/CallTexts.h"

std::optional<FoundCaller> CallerNames::Incoming(std::string_view number) const {
    return FromRowOrOthers(phoneBook_.FindEntryByNumber(number), number);
}

std::optional<FoundCaller> CallerNames::Dialled(std::string_view number) const {
    return FromRowOrOthers(phoneBook_.MatchDialledNumber(number), number);
}

std::optional<FoundCaller> CallerNames::FromRowOrOthers(int row, std::string_view number) const {
    // This runs only when the exact rule gave -1 and a country is set; an empty key skips it, and
    // the row stays -1.
    if (row < 0 && forms_.HasCountry()) {
        if (const std::string key = forms_.NumberKey(number); !key.empty()) row = keys_.FirstRow(phoneBook_, forms_, key);
    }
    if (row >= 0) {
        const auto r = static_cast<std::size_t>(row);
        // A row found by either phone-book rule counts as PhoneBook, and its cells pass through
        // CellText.
        return FoundCaller{CellText(phoneBook_.CellOrEmpty(PHONE_BOOK_NAME, r)),
                           CellText(phoneBook_.CellOrEmpty(PHONE_BOOK_COMPANY, r)), FoundCaller::Source::PhoneBook};
    }
    // Null contacts_ means no address book, so this step is skipped.
    if (contacts_) {
        // A contact without a name leaves the call to the network's name.
        if (std::optional<ContactName> contact = contacts_->Find(number); contact && !contact->name.empty())
            return FoundCaller{CellText(contact->name), CellText(contact->company), FoundCaller::Source::AddressBook};
    }
    // With nothing found, NameIncomingCall uses the unknown texts and NameOutgoingCall leaves the
    // name unset.
    return std::nullopt;
}
