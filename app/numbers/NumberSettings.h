#pragma once
#include <string>

// How telephone numbers are compared: `country` is an ISO 3166 region such as
// GB or DE. Empty keeps the byte-exact look-ups of the phone book and nothing
// else.
struct NumberSettings {
    std::string country;

    bool operator==(const NumberSettings&) const = default;
};
