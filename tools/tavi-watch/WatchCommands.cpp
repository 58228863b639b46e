/*
 * Turns one typed command line into a call on the control and one line of output. RunCommand
 * strips a trailing carriage return and splits the member name from its argument at the first
 * space. It then finds the name in kMembers, checks and converts the argument as that member's
 * ArgKind demands, runs the member's call and formats "<name> <result>" or "error <reason>". Texts
 * going in are converted from UTF-8 to Windows-1252, and texts coming back pass through
 * ForTerminal. Device error reports also pass through OneLine, so each stays on a single output
 * line.
 */
#include "tools/tavi-watch/WatchCommands.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/tavilib/TTavi.h"
#include "control/automation/TaviInterface.h"
#include "platform/objectmodel/AutoString.h"
#include "platform/objectmodel/Cp1252.h"
#include "platform/objectmodel/Variant.h"

namespace taviwatch {

using tavilib::TTavi;

namespace {

// How a member takes its argument: None refuses any, Short needs a number that fits in 16 signed
// bits, Text needs a non-empty text, and OptionalNumber takes either none or a number from 0 to
// the largest 32-bit unsigned value.
enum class ArgKind { None, Short, Text, OptionalNumber };

// One row of the command table: the name that must be typed exactly, how its argument is checked,
// and the call that runs it.
struct Member {
    const char* name;
    ArgKind arg;
    // Runs the call and gives the printed result (none for a member without
    // one). Only one of the argument forms is meaningful, as set by arg.
    std::function<std::optional<std::string>(TTavi&, std::int64_t number, const std::string& text, bool hasArg)>
        call;
};

std::optional<std::string> Num(std::int64_t v) { return std::to_string(v); }

// Each generic lambda is stored in a std::function of the one signature; numeric results are
// printed in decimal by Num, and text results go through ForTerminal.
const Member kMembers[] = {
    {"Hangup", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.Hangup()); }},
    {"Dial", ArgKind::Text, [](TTavi& t, auto, auto& s, bool) { return Num(t.Dial(s)); }},
    {"Connect", ArgKind::Text, [](TTavi& t, auto, auto& s, bool) { return Num(t.Connect(s)); }},
    {"Disconnect", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.Disconnect()); }},
    {"Status", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.Status()); }},
    {"ComPort", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return ForTerminal(t.ComPort()); }},
    {"CallTime", ArgKind::Short,
     [](TTavi& t, std::int64_t n, auto&, bool) { return ForTerminal(t.CallTime(static_cast<std::int16_t>(n))); }},
    {"PhoneNumber", ArgKind::Short,
     [](TTavi& t, std::int64_t n, auto&, bool) { return ForTerminal(t.PhoneNumber(static_cast<std::int16_t>(n))); }},
    {"CallName", ArgKind::Short,
     [](TTavi& t, std::int64_t n, auto&, bool) { return ForTerminal(t.CallName(static_cast<std::int16_t>(n))); }},
    {"CallNoName", ArgKind::Short,
     [](TTavi& t, std::int64_t n, auto&, bool) { return ForTerminal(t.CallNoName(static_cast<std::int16_t>(n))); }},
    {"CallMessagesNumber", ArgKind::Short,
     [](TTavi& t, std::int64_t n, auto&, bool) {
         return ForTerminal(t.CallMessagesNumber(static_cast<std::int16_t>(n)));
     }},
    {"GetMissedCalls", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.GetMissedCalls()); }},
    {"MissedCalls", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.MissedCalls()); }},
    {"MissedLost", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.MissedLost()); }},
    {"MissedOutgoing", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.MissedOutgoing()); }},
    {"MissedIncoming", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.MissedIncoming()); }},
    {"IsBusy", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.IsBusy()); }},
    {"DroppedFrames", ArgKind::None, [](TTavi& t, auto, auto&, bool) { return Num(t.DroppedFrames()); }},
    {"AboutBox", ArgKind::None,
     [](TTavi& t, auto, auto&, bool) {
         t.AboutBox();
         // No result, so RunCommand prints only the member's name.
         return std::optional<std::string>();
     }},
    // BackColor reads the colour; "BackColor N" sets it and shows it back.
    {"BackColor", ArgKind::OptionalNumber,
     [](TTavi& t, std::int64_t n, auto&, bool hasArg) {
         // The cast loses no bits, because RunCommand has already limited the number to 0 through
         // 4294967295; without an argument the colour is only read.
         if (hasArg) t.SetBackColor(static_cast<std::uint32_t>(n));
         return Num(t.BackColor());
     }},
};

// Accepts only a whole decimal text: an empty text, a leading space or plus sign, trailing
// characters or a value outside min..max give no value. For example, "12a" stops at 'a' and is
// refused, and "40000" is refused for the 16-bit range.
std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first == last) return std::nullopt;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < min || value > max) return std::nullopt;
    return value;
}

CommandResult Error(const std::string& reason) { return {"error " + reason, false}; }

}  // namespace

std::string ForTerminal(const std::string& cp1252Text) { return automation::Cp1252ToUtf8(cp1252Text); }

std::string OneLine(const std::string& utf8Text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8Text.size());
    for (const char c : utf8Text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                // Bytes from 0x80 up pass through unchanged, so UTF-8 sequences survive. A control
                // byte becomes two hex digits: ESC, 0x1B, gives "\x1b", since 0x1B >> 4 is 1 and
                // 0x1B & 0x0F is b.
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::vector<std::string> TakeDeviceErrorLines(TTavi& tavi) {
    std::vector<std::string> lines;
    try {
        // Each report is converted from Windows-1252 first, so the escaping works on the UTF-8
        // text.
        for (const std::string& report : tavi.TakeDeviceErrors()) lines.push_back("DeviceError " + OneLine(ForTerminal(report)));
    } catch (const std::exception&) {
        // No dispatch interface to ask: there is nothing more to show.
    }
    return lines;
}

CommandResult RunCommand(TTavi& tavi, const std::string& rawLine) {
    std::string_view line(rawLine);
    // A line ending in CR LF still holds its CR here; an empty line gives an empty result, which
    // prints nothing.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return {};
    if (line == "quit") return {"", true};

    // Only the first space splits: "Dial 01 23" passes "01 23" as the text, and "Dial " has an
    // argument that is empty.
    const std::size_t space = line.find(' ');
    const std::string name(line.substr(0, space));
    const bool hasArg = space != std::string_view::npos;
    const std::string_view arg = hasArg ? line.substr(space + 1) : std::string_view();

    const Member* member = nullptr;
    for (const auto& m : kMembers) {
        if (name == m.name) member = &m;
    }
    // The name is echoed as typed: it is already terminal text.
    if (member == nullptr) return Error("unknown member " + name);

    std::int64_t number = 0;
    std::string text;
    switch (member->arg) {
        case ArgKind::None:
            if (hasArg) return Error(name + " takes no argument");
            break;
        case ArgKind::Short: {
            if (!hasArg) return Error(name + " needs a number");
            const auto n = ParseNumber(arg, std::numeric_limits<std::int16_t>::min(),
                                       std::numeric_limits<std::int16_t>::max());
            if (!n) return Error("bad argument " + std::string(arg) + " (a number from -32768 to 32767)");
            number = *n;
            break;
        }
        case ArgKind::OptionalNumber: {
            if (!hasArg) break;
            const auto n = ParseNumber(arg, 0, std::numeric_limits<std::uint32_t>::max());
            if (!n) return Error("bad argument " + std::string(arg) + " (a number from 0 to 4294967295)");
            number = *n;
            break;
        }
        case ArgKind::Text: {
            // An empty text counts as missing, so "Dial " is refused just like "Dial".
            if (!hasArg || arg.empty()) return Error(name + " needs a text");
            const auto converted = automation::Utf8ToCp1252(arg);
            if (!converted) return Error("bad argument (not text the control can take)");
            text = *converted;
            break;
        }
    }

    // Any std::exception from the control becomes an error line carrying its message, so a failing
    // call does not end the caller's loop.
    try {
        const auto result = member->call(tavi, number, text, hasArg);
        // For example, AboutBox, which gives no result, prints just "AboutBox".
        return {result ? name + " " + *result : name, false};
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

}  // namespace taviwatch
