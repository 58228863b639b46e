// The vCard reader on any bytes: no crash, no overrun, no hang, no escaping
// exception; every text it gives is one line without control characters,
// and what it gives stays in proportion to what it read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/contacts/VCard.h"

namespace {

std::size_t Checked(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    return text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto contacts = ReadVCards(input);
    std::size_t bytes = 0;
    for (const VCardContact& c : contacts) {
        bytes += Checked(c.name) + Checked(c.company) + Checked(c.note);
        const VCardAddress& a = c.address;
        for (const std::string* part :
             {&a.poBox, &a.extended, &a.street, &a.locality, &a.region, &a.postcode, &a.country}) {
            bytes += Checked(*part);
        }
        for (const VCardTel& tel : c.tels) {
            if (tel.number.empty()) std::abort();
            bytes += Checked(tel.number);
            for (const std::string& type : tel.types) bytes += type.size();
        }
    }
    // A card needs at least "BEGIN:VCARD" (11 bytes); a character outside
    // the code page gives at most two letters for its two or more bytes,
    // and a name from N adds a space between its five parts.
    if (contacts.size() > size / 11 + 1) std::abort();
    if (bytes > 2 * size + 8 * contacts.size()) std::abort();
    return 0;
}
