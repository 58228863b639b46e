/*
 * Builds the bytes of the call set-up message that the simulated unit sends, and a short caller
 * text for the log. BuildCallSetupMessage starts from the two-byte header and adds each parameter
 * through AppendParameter. That call keeps the length byte at index 1 equal to the parameter bytes
 * so far and reports any value it cut or left out.
 */
#include "tools/unitsim/CallSetupMessage.h"

#include <algorithm>
#include <cstdio>

namespace unitsim {

namespace {

constexpr std::size_t kMaxParameterBytes = 0xFF;

// Appends one parameter, its value cut to what still fits into the message.
// Returns false when the value had to be cut or left out.
bool AppendParameter(Bytes& message, std::uint8_t type, std::string_view value) {
    // Here used counts the parameter bytes after the header. After the date and time (2 + 8 = 10
    // bytes), a 300-digit number finds room 243, is cut to 243 digits, and the length byte becomes
    // 255; a name after it fails the first test (255 + 2 > 255) and is left out.
    const std::size_t used = message.size() - 2;
    if (used + 2 > kMaxParameterBytes) return false;
    const std::size_t room = kMaxParameterBytes - used - 2;
    // With no room left, an empty value can still go in as a bare type and length pair.
    if (room == 0 && !value.empty()) return false;
    const std::size_t length = std::min(value.size(), room);
    message.push_back(type);
    message.push_back(static_cast<std::uint8_t>(length));
    message.insert(message.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    message[1] = static_cast<std::uint8_t>(message.size() - 2);
    return length == value.size();
}

}  // namespace

std::string DateTimeText(const LocalDateTime& when) {
    char text[16];
    // Each field is taken modulo 100 and padded to two digits; month 3, day 7, 14:05 gives
    // "03071405".
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d", when.month % 100, when.day % 100,
                  when.hour % 100, when.minute % 100);
    return text;
}

CallSetupMessage BuildCallSetupMessage(const Caller& caller, const LocalDateTime& when) {
    CallSetupMessage result;
    Bytes& m = result.bytes;
    m = {CALL_SETUP, 0};
    bool whole = AppendParameter(m, PARAM_DATE_TIME, DateTimeText(when));
    switch (caller.kind) {
        case CallerKind::Number:
            // The append comes before "&& whole" so that it still runs after an earlier cut; the
            // other order would skip it.
            whole = AppendParameter(m, PARAM_NUMBER, caller.number) && whole;
            break;
        case CallerKind::Withheld:
            whole = AppendParameter(m, PARAM_NUMBER_ABSENT, std::string(1, char{REASON_WITHHELD})) && whole;
            break;
        case CallerKind::Unavailable:
            whole = AppendParameter(m, PARAM_NUMBER_ABSENT, std::string(1, char{REASON_UNAVAILABLE})) && whole;
            break;
    }
    if (!caller.name.empty()) whole = AppendParameter(m, PARAM_NAME, caller.name) && whole;
    result.cut = !whole;
    return result;
}

Bytes EmptyCallSetupMessage() { return {CALL_SETUP, 0}; }

std::string DescribeCaller(const Caller& caller) {
    std::string text;
    switch (caller.kind) {
        case CallerKind::Number: text = caller.number; break;
        case CallerKind::Withheld: text = "number withheld"; break;
        case CallerKind::Unavailable: text = "number unavailable"; break;
    }
    if (!caller.name.empty()) text += " \"" + caller.name + "\"";
    return text;
}

}  // namespace unitsim
