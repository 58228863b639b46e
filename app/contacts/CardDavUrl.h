#pragma once
// Whether an address-book URL may be used: https:// to any host, http://
// only to this computer, so that no password crosses the network in the
// clear.

#include <optional>
#include <string>
#include <string_view>

// Nothing when `url` (Windows-1252, as in the settings) can be used;
// otherwise the sentence that tells the user why not.
std::optional<std::string> CardDavUrlProblem(std::string_view url);
