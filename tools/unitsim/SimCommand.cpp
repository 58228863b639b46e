/*
 * Turns one operator line into a SimCommand: the line is trimmed, its first blank-separated word
 * picks the verb, and each verb checks its own arguments, answering anything it cannot accept with
 * a ParseError, usually a usage line. Trim and NextWord return views into the caller's line, so
 * text is copied only when it is stored in a command. Numbers go through std::from_chars on
 * unsigned types, which refuses signs, values out of range and trailing characters.
 */
#include "tools/unitsim/SimCommand.h"

#include <charconv>
#include <optional>

namespace unitsim {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view NextWord(std::string_view& rest) {
    const auto end = rest.find_first_of(kBlanks);
    const std::string_view word = rest.substr(0, end);
    // With no blank left the word is all of rest and rest becomes empty; otherwise the blanks
    // between words are dropped, so "ring  123   Bob Smith" yields "ring" and leaves "123   Bob
    // Smith".
    rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
    return word;
}

template <typename Int>
std::optional<Int> ParseNumber(std::string_view word, int base = 10) {
    Int value{};
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
    // ptr != end refuses "12x"; ec refuses "300" for a uint8_t.
    if (word.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::optional<Bytes> ParseHexWords(std::string_view rest) {
    Bytes bytes;
    while (!rest.empty()) {
        std::string_view word = NextWord(rest);
        // The prefix is removed only when digits follow it, so a bare "0x" stays and fails to
        // parse.
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
        // A word is one byte ("7" or "1b") or several bytes written together ("1b91").
        if (word.size() > 2 && word.size() % 2 != 0) return std::nullopt;
        // Words of one or two characters are one byte, longer ones go two characters at a time:
        // "7" gives 07, "1b91" gives 1b 91, and "1b9" is refused.
        const std::size_t step = word.size() <= 2 ? word.size() : 2;
        for (std::size_t i = 0; i < word.size(); i += step) {
            const auto byte = ParseNumber<std::uint8_t>(word.substr(i, step), 16);
            if (!byte) return std::nullopt;
            bytes.push_back(*byte);
        }
    }
    // A raw with no bytes is refused.
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

ParseError Usage(std::string_view form) { return ParseError{"usage: " + std::string(form)}; }

std::variant<SimCommand, ParseError> ParseCaller(std::string_view verb, std::string_view rest, bool store) {
    if (rest.empty()) return Usage(std::string(verb) + " NUMBER [NAME]");
    Caller caller;
    caller.number = std::string(NextWord(rest));
    // The name is the rest of the line, already trimmed, and empty when no name was given.
    caller.name = std::string(rest);
    if (store) return StoreCommand{std::move(caller)};
    return RingCommand{std::move(caller)};
}

}  // namespace

std::variant<SimCommand, ParseError> ParseCommand(std::string_view line) {
    std::string_view rest = Trim(line);
    // A # counts only as the first character after trimming.
    if (rest.empty() || rest.front() == '#') return NoCommand{};
    const std::string_view verb = NextWord(rest);

    if (verb == "ring") return ParseCaller(verb, rest, false);
    if (verb == "store") return ParseCaller(verb, rest, true);
    // These take only a name; the caller's number keeps its default.
    if (verb == "withheld" || verb == "unavailable") {
        Caller caller;
        caller.kind = verb == "withheld" ? CallerKind::Withheld : CallerKind::Unavailable;
        caller.name = std::string(rest);
        return RingCommand{std::move(caller)};
    }
    if (verb == "offhook" || verb == "onhook" || verb == "quit") {
        if (!rest.empty()) return ParseError{std::string(verb) + " takes no arguments"};
        if (verb == "quit") return QuitCommand{};
        return HookCommand{verb == "offhook"};
    }
    if (verb == "dial") {
        const std::string_view digits = NextWord(rest);
        if (digits.empty() || !rest.empty()) return Usage("dial DIGITS");
        for (char c : digits) {
            // Each character must have a DigitCode; the first one without is named in the error.
            if (!DigitCode(c)) return ParseError{"dial: not a digit, * or #: " + std::string(1, c)};
        }
        return DialCommand{std::string(digits)};
    }
    if (verb == "counts") {
        std::optional<std::uint8_t> values[3];
        // A missing word comes back empty and fails to parse, so "counts 1 2" is refused, as are a
        // fourth word and any value above 255.
        for (auto& value : values) value = ParseNumber<std::uint8_t>(NextWord(rest));
        if (!values[0] || !values[1] || !values[2] || !rest.empty()) {
            return Usage("counts IN OUT LOST (each 0 to 255)");
        }
        return CountsCommand{*values[0], *values[1], *values[2]};
    }
    if (verb == "raw") {
        auto bytes = ParseHexWords(rest);
        if (!bytes) return Usage("raw HEX... (bytes in hexadecimal, e.g. raw 1b d1)");
        return RawCommand{std::move(*bytes)};
    }
    if (verb == "sleep" || verb == "delay-stored") {
        // Milliseconds as an unsigned 32-bit number, e.g. "sleep 1500".
        const auto ms = ParseNumber<std::uint32_t>(NextWord(rest));
        if (!ms || !rest.empty()) return Usage(std::string(verb) + " MS");
        if (verb == "sleep") return SleepCommand{std::chrono::milliseconds{*ms}};
        return DelayStoredCommand{std::chrono::milliseconds{*ms}};
    }
    // Verbs are matched exactly, case included.
    return ParseError{"unknown command: " + std::string(verb)};
}

std::string_view CommandUsage() {
    return "  ring NUMBER [NAME]    incoming call with number and optional name\n"
           "  withheld [NAME]       incoming call, number withheld\n"
           "  unavailable [NAME]    incoming call, number unavailable\n"
           "  offhook               handset lifted\n"
           "  onhook                handset put down\n"
           "  dial DIGITS           digits dialled on the handset (0-9 * #)\n"
           "  counts IN OUT LOST    counts for later clock replies\n"
           "  store NUMBER [NAME]   keep a missed call for the PC to fetch\n"
           "  delay-stored MS       answer each later request for a kept call MS ms late\n"
           "                        (0: at once); other commands play meanwhile\n"
           "  raw HEX...            send bytes as given (e.g. raw 1b d1)\n"
           "  sleep MS              wait before the next command\n"
           "  quit                  end the emulator\n"
           "Blank lines and lines starting with # are ignored.\n";
}

}  // namespace unitsim
