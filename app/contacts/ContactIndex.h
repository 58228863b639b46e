#pragma once
// Names a call's number from the contacts of the address books. Without a
// country, numbers are compared by their digits (the spaces, dashes, dots and
// brackets between them do not count); with one, as telephone numbers of
// that country, so 01632 960333 finds a contact written +44 1632 960333.
// Built once per change of the books, then only read: look-ups may come from
// any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/contacts/VCard.h"
#include "app/numbers/NumberForms.h"

struct ContactName {
    std::string name;
    std::string company;

    bool operator==(const ContactName&) const = default;
};

class ContactIndex {
public:
    explicit ContactIndex(NumberForms forms = NumberForms());

    // Adds every number of the contacts; a number already in the index keeps
    // the contact it was first added with.
    void Add(const std::vector<VCardContact>& contacts);

    // The contact with this number, or nothing.
    std::optional<ContactName> Find(std::string_view number) const;

    std::size_t NumberCount() const { return byKey_.size(); }

private:
    std::string Key(std::string_view number) const;

    NumberForms forms_;
    std::unordered_map<std::string, ContactName> byKey_;
};
