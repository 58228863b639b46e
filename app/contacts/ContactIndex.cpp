#include "app/contacts/ContactIndex.h"

#include <utility>

ContactIndex::ContactIndex(NumberForms forms) : forms_(std::move(forms)) {}

std::string ContactIndex::Key(std::string_view number) const {
    // A complete number goes by its international form; a short code or a
    // text the number library does not take goes by its digits. The two
    // kinds of key start differently, so they never meet.
    if (std::string key = forms_.NumberKey(number); !key.empty()) return key;
    std::string digits = DigitsKey(number);
    return digits.empty() ? std::string() : "d:" + digits;
}

void ContactIndex::Add(const std::vector<VCardContact>& contacts) {
    for (const VCardContact& contact : contacts) {
        for (const VCardTel& tel : contact.tels) {
            std::string key = Key(tel.number);
            if (!key.empty()) byKey_.try_emplace(std::move(key), ContactName{contact.name, contact.company});
        }
    }
}

std::optional<ContactName> ContactIndex::Find(std::string_view number) const {
    const std::string key = Key(number);
    if (key.empty()) return std::nullopt;
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return std::nullopt;
    return found->second;
}
