#pragma once
// Contacts read from vCard text (versions 2.1, 3.0 and 4.0). Every text is
// the program's own single-byte text (Windows-1252), one line each.

#include <string>
#include <string_view>
#include <vector>

struct VCardTel {
    std::string number;              // as written (a tel: URI without its scheme and parameters)
    std::vector<std::string> types;  // lower case: "home", "cell", "voice", ...
};

// The parts of a postal address (the first ADR of a contact).
struct VCardAddress {
    std::string poBox;
    std::string extended;
    std::string street;
    std::string locality;
    std::string region;
    std::string postcode;
    std::string country;
};

struct VCardContact {
    std::string name;     // FN, else the parts of N
    std::string company;  // ORG
    std::vector<VCardTel> tels;
    VCardAddress address;
    std::string note;  // the first NOTE
};

// Every vCard in `text`, in order. Never throws for any input; what cannot be
// read is left out (a property that makes no sense, a card without an END
// still gives what it had). The result is never larger than a small multiple
// of the input.
std::vector<VCardContact> ReadVCards(std::string_view text);
