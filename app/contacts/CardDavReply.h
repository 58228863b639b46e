#pragma once
// What a CardDAV server's multi-status answer (XML) holds for us.

#include <optional>
#include <string>
#include <vector>

struct CardDavReply {
    // The book's version: its ctag, sync token and ETag together; it changes
    // whenever a card is added, changed or removed.
    std::string version;
    // The vCard text of each card (UTF-8, as sent).
    std::vector<std::string> cards;
};

// Nothing when `xml` is not a WebDAV multi-status document.
std::optional<CardDavReply> ReadCardDavReply(const std::string& xml);
