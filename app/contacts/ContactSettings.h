#pragma once
#include <string>

// Where the user's address books are: a .vcf file or a folder of them, and
// a CardDAV address book (the collection's own URL) with its account, looked
// at every cardDavMinutes. Texts are the program's (Windows-1252); empty
// means not used.
struct ContactSettings {
    std::string vcardFile;
    std::string cardDavUrl;
    std::string cardDavUser;
    std::string cardDavPassword;
    int cardDavMinutes = 15;

    bool operator==(const ContactSettings&) const = default;
};
