#pragma once
// Who a call's number belongs to, asked in this order: the phone book's
// byte-exact rules (where they find an entry it stands); with a country set,
// the phone book again comparing the numbers as telephone numbers of that
// country; then the address books' contacts. The network's name, last, is
// the call handling's. With no country and no address book only the phone
// book's exact rules run, as they always have.
//
// Used on the user-interface thread. The address books' index is a
// snapshot handed in whenever it is built anew, so a look-up never waits for
// a book being read or fetched: it answers from the last good index.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/contacts/ContactIndex.h"
#include "app/main/calls/PhoneBookNumberKeys.h"
#include "app/numbers/NumberForms.h"
#include "app/numbers/NumberSettings.h"
#include "app/phonebook/PhoneBookTable.h"

struct FoundCaller {
    enum class Source { PhoneBook, AddressBook };

    // Cell texts (control characters as spaces).
    std::string name;
    std::string company;
    Source source = Source::PhoneBook;
};

class CallerNames {
public:
    explicit CallerNames(const PhoneBookTable& phoneBook) : phoneBook_(phoneBook) {}

    void SetNumbers(const NumberSettings& numbers) { forms_ = NumberForms(numbers.country); }
    // Null: no address book.
    void SetContacts(std::shared_ptr<const ContactIndex> contacts) { contacts_ = std::move(contacts); }

    const PhoneBookTable& PhoneBook() const { return phoneBook_; }

    // An incoming number: the first entry whose Number is `number`.
    std::optional<FoundCaller> Incoming(std::string_view number) const;
    // A dialled number (without the dialling prefix): the last entry whose
    // Number without spaces and dashes begins it.
    std::optional<FoundCaller> Dialled(std::string_view number) const;

private:
    // After the exact rule found `row` (or -1): the same telephone number
    // in the phone book, then the contacts.
    std::optional<FoundCaller> FromRowOrOthers(int row, std::string_view number) const;

    const PhoneBookTable& phoneBook_;
    NumberForms forms_;
    std::shared_ptr<const ContactIndex> contacts_;
    mutable PhoneBookNumberKeys keys_;
};
