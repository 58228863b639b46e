#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/main/calls/CallerNames.h"
#include "app/main/settings/Settings.h"

inline constexpr const char* kUnknownCaller = "Unknown Caller";
inline constexpr const char* kUnknownCompany = "Unknown Company";

struct IncomingCaller {
    std::string name;
    std::string company;
    // Nothing when no book named the caller.
    std::optional<FoundCaller::Source> source;
};

// An incoming number's caller as CallerNames finds it (first of all the
// phone-book entry whose Number is exactly `number`), or "Unknown Caller" and
// "Unknown Company". Texts are cell texts (control characters as spaces).
IncomingCaller NameIncomingCall(std::string_view number, const CallerNames& names);

struct OutgoingCaller {
    // Name and company as CallerNames finds them (first of all the last
    // phone-book entry whose number without blanks and dashes begins the
    // dialled number); nothing when none does.
    std::optional<std::string> name;
    std::optional<std::string> company;
    std::optional<FoundCaller::Source> source;
    // The number cell's new text when the dialling prefix is to be shown in
    // brackets: the number without the prefix, " [", the prefix, "]".
    std::optional<std::string> bracketedNumber;
};

// Names an outgoing call from its number cell. With `Prefix` set and the
// number beginning with `PrefixNumber` (an empty prefix never does), the
// prefix is left out of the comparison, and with `PrefixBracket` also set it
// moves behind the number in brackets.
OutgoingCaller NameOutgoingCall(std::string_view numberCell, const TSettings& settings, const CallerNames& names);
