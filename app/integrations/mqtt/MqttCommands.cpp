/*
 * Reads one message on a command topic into either a RemoteCommand or a refusal sentence.
 * ReadCommand picks a helper by exact topic match: Press for the two buttons, Dial for the number,
 * Switch for call blocking. Each helper checks the payload strictly and otherwise builds its
 * refusal through Refused, which shows the payload via ShownPayload.
 */
#include "app/integrations/mqtt/MqttCommands.h"

#include <algorithm>
#include <cstdio>

namespace mqtt {

namespace {

// Bytes of payload shown in a refusal; anything longer is summed up by its total length.
constexpr std::size_t kShownBytes = 60;

// Gives no command, only text such as `Dial: "12a" refused: …`, so a refused message does nothing
// but get reported.
CommandReading Refused(std::string_view what, std::string_view payload, std::string_view why) {
    return {std::nullopt, std::string(what) + ": " + ShownPayload(payload) + " refused: " + std::string(why)};
}

CommandReading Press(RemoteCommand::Kind kind, std::string_view what, std::string_view payload) {
    // Exact comparison: "press" or "PRESS " with a trailing space is refused.
    if (payload != kPressPayload) return Refused(what, payload, "the button sends PRESS");
    return {RemoteCommand{kind, {}, false}, {}};
}

CommandReading Dial(std::string_view payload) {
    const bool digitsOnly =
        std::all_of(payload.begin(), payload.end(), [](char c) { return c >= '0' && c <= '9'; });
    // all_of is true for an empty payload, so emptiness is checked apart; 50 digits exceeds
    // kMaxDialDigits (49) and is refused.
    if (payload.empty() || !digitsOnly || payload.size() > kMaxDialDigits) {
        return Refused("Dial", payload,
                       "a number to dial has 1 to " + std::to_string(kMaxDialDigits) + " digits 0-9 and nothing else");
    }
    return {RemoteCommand{RemoteCommand::Kind::Dial, std::string(payload), false}, {}};
}

CommandReading Switch(std::string_view payload) {
    if (payload == kOnPayload) return {RemoteCommand{RemoteCommand::Kind::SetBlocking, {}, true}, {}};
    if (payload == kOffPayload) return {RemoteCommand{RemoteCommand::Kind::SetBlocking, {}, false}, {}};
    return Refused("Call blocking", payload, "the switch sends ON or OFF");
}

}  // namespace

std::optional<CommandReading> ReadCommand(const CommandTopics& topics, std::string_view topic,
                                          std::string_view payload) {
    // Topics are compared whole; a topic matching none gives nullopt, which differs from a
    // refusal.
    if (topic == topics.hangup) return Press(RemoteCommand::Kind::Hangup, "Hang up", payload);
    if (topic == topics.dial) return Dial(payload);
    if (topic == topics.blockLastCaller) return Press(RemoteCommand::Kind::BlockLastCaller, "Block last caller", payload);
    if (topic == topics.blocking) return Switch(payload);
    return std::nullopt;
}

std::string ShownPayload(std::string_view payload) {
    std::string shown = "\"";
    for (const char b : payload.substr(0, kShownBytes)) {
        const auto c = static_cast<unsigned char>(b);
        // Keeping only printable ASCII other than quote and backslash leaves the surrounding
        // quotes unambiguous; a newline shows as \x0A, byte 0xE9 as \xE9.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            shown += b;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            shown += escaped;
        }
    }
    shown += '"';
    // For a 100-byte payload only the first 60 bytes appear, then " (100 bytes)".
    if (payload.size() > kShownBytes) shown += " (" + std::to_string(payload.size()) + " bytes)";
    return shown;
}

}  // namespace mqtt
