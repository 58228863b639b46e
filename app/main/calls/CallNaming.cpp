/*
 * Turns a call's number into the name and company its row shows, by way of CallerNames: an
 * incoming caller nobody names gets the unknown texts, while an outgoing call may stay unnamed and
 * may have its dialling prefix moved into brackets.
 */
#include "app/main/calls/CallNaming.h"

#include <utility>

#include "app/main/calls/CallTexts.h"

IncomingCaller NameIncomingCall(std::string_view number, const CallerNames& names) {
    std::optional<FoundCaller> found = names.Incoming(number);
    if (!found) return {kUnknownCaller, kUnknownCompany, std::nullopt};
    return {std::move(found->name), std::move(found->company), found->source};
}

OutgoingCaller NameOutgoingCall(std::string_view numberCell, const TSettings& settings, const CallerNames& names) {
    const std::string_view prefix = settings.PrefixNumber;
    // An empty prefix is left out because every number begins with it; with prefix "9", the cell
    // "95551234" is looked up as "5551234".
    const bool hasPrefix = settings.Prefix && !prefix.empty() && numberCell.starts_with(prefix);
    const std::string_view number = hasPrefix ? numberCell.substr(prefix.size()) : numberCell;

    OutgoingCaller caller;
    if (std::optional<FoundCaller> found = names.Dialled(number)) {
        caller.name = std::move(found->name);
        caller.company = std::move(found->company);
        caller.source = found->source;
    }
    // With PrefixBracket set, "95551234" becomes "5551234 [9]"; otherwise bracketedNumber stays
    // empty and the cell keeps its text.
    if (hasPrefix && settings.PrefixBracket) {
        caller.bracketedNumber = std::string(number) + " [" + std::string(prefix) + "]";
    }
    return caller;
}
