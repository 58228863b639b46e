#include "app/lineserver/LineProtocol.h"


#include "platform/objectmodel/Cp1252.h"

namespace {

// The texts the caller-ID decoder and the call handler put where a number or
// a name would stand.
constexpr std::string_view kNumberWithheld = "Number Withheld";
constexpr std::string_view kNumberUnavailable = "Number Unavailable";
constexpr std::string_view kUnknownCaller = "Unknown Caller";

// A value as it goes between two '*': as UTF-8, without a character that
// would end a field or the line.
std::string FieldValue(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        if (c == '*' || c == '\r' || c == '\n' || c == '\0') c = ' ';
    }
    return automation::Cp1252ToUtf8(safe);
}

std::string NumberValue(std::string_view number) {
    if (number == kNumberWithheld) return "PRIVATE";
    if (number == kNumberUnavailable) return "OUT-OF-AREA";
    return FieldValue(number);
}

std::string NameValue(std::string_view name) {
    if (name == kUnknownCaller) return "NO NAME";
    return FieldValue(name);
}

std::string_view LivePrefix(LineCallKind kind) {
    switch (kind) {
        case LineCallKind::Incoming: return "CID";
        case LineCallKind::Outgoing: return "OUT";
        case LineCallKind::Blocked: return "HUP";
    }
    return "CID";
}

// A value in `width` decimal digits with leading zeros; one out of range is
// clamped so that a field never takes more digits than it has.
std::string Digits(int value, int width) {
    int limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    if (value < 0) value = 0;
    if (value >= limit) value = limit - 1;
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

std::string CallLine(std::string_view prefix, const LineCall& call, std::string_view lineId) {
    const LineCallTime& t = call.time;
    std::string line(prefix);
    line += ": *DATE*";
    line += Digits(t.month, 2) + Digits(t.day, 2) + Digits(t.year, 4);
    line += "*TIME*";
    line += Digits(t.hour, 2) + Digits(t.minute, 2);
    line += "*LINE*" + FieldValue(lineId);
    line += "*NMBR*" + NumberValue(call.number);
    line += "*MESG*NONE*NAME*" + NameValue(call.name);
    line += "*\n";
    return line;
}

}  // namespace

std::optional<LineCallKind> KindOfCallCell(std::string_view call) {
    if (call == "IN") return LineCallKind::Incoming;
    if (call == "OUT") return LineCallKind::Outgoing;
    if (call == "BLK") return LineCallKind::Blocked;
    return std::nullopt;
}

std::string LiveCallLine(const LineCall& call, std::string_view lineId) {
    return CallLine(LivePrefix(call.kind), call, lineId);
}

std::string LogCallLine(const LineCall& call, std::string_view lineId) {
    return CallLine(std::string(LivePrefix(call.kind)) + "LOG", call, lineId);
}

std::string GreetingLines(std::string_view version) {
    return "200 Server: Brisa Ringlore " + FieldValue(version) + "\n210 API: 1.0 Feature Set 1\n";
}

std::string CallLogEndLine(CallLogEnd end) {
    switch (end) {
        case CallLogEnd::Sent: return "250 End of call log\n";
        case CallLogEnd::NotSent: return "251 Call log not sent\n";
        case CallLogEnd::Empty: return "252 Call log empty\n";
        case CallLogEnd::NoLog: return "253 No Call log\n";
    }
    return "250 End of call log\n";
}
