#pragma once
// Whether a topic prefix can carry the publisher's topics. Pure, no network;
// the settings window, integrations.ini and the publisher share it.

#include <optional>
#include <string>
#include <string_view>

namespace mqtt {

// Nothing when the prefix (Windows-1252, as in the settings) can be used;
// otherwise one sentence for the user that names the first thing the broker
// cannot use and why, e.g.
//   The topic prefix cannot hold "+": it is a wildcard in MQTT.
//   The topic prefix cannot hold a TAB (character 9): MQTT topics cannot hold control characters.
// Refused: an empty prefix; the wildcards '+' and '#'; control characters
// (C0, DEL and the C1 characters of the code page's undefined bytes); a
// leading '$' (the broker's own topics); a leading or trailing '/' and "//"
// (a level without a name).
std::optional<std::string> PrefixProblem(std::string_view cp1252Prefix);

}  // namespace mqtt
