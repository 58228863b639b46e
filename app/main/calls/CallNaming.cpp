#include "app/main/calls/CallNaming.h"

#include "app/main/calls/CallTexts.h"

IncomingCaller NameIncomingCall(std::string_view number, const PhoneBookTable& phoneBook) {
    const int row = phoneBook.FindEntryByNumber(number);
    if (row < 0) return {kUnknownCaller, kUnknownCompany};
    const auto r = static_cast<std::size_t>(row);
    return {CellText(phoneBook.CellOrEmpty(PHONE_BOOK_NAME, r)), CellText(phoneBook.CellOrEmpty(PHONE_BOOK_COMPANY, r))};
}

OutgoingCaller NameOutgoingCall(std::string_view numberCell, const TSettings& settings,
                                const PhoneBookTable& phoneBook) {
    const std::string_view prefix = settings.PrefixNumber;
    const bool hasPrefix = settings.Prefix && !prefix.empty() && numberCell.starts_with(prefix);
    const std::string_view number = hasPrefix ? numberCell.substr(prefix.size()) : numberCell;

    OutgoingCaller caller;
    if (const int row = phoneBook.MatchDialledNumber(number); row >= 0) {
        const auto r = static_cast<std::size_t>(row);
        caller.name = CellText(phoneBook.CellOrEmpty(PHONE_BOOK_NAME, r));
        caller.company = CellText(phoneBook.CellOrEmpty(PHONE_BOOK_COMPANY, r));
    }
    if (hasPrefix && settings.PrefixBracket) {
        caller.bracketedNumber = std::string(number) + " [" + std::string(prefix) + "]";
    }
    return caller;
}
