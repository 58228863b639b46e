#pragma once
// What the MQTT publisher sends: topic names, the JSON of a call, and the
// Home Assistant discovery messages. Pure functions, no network.
//
// Texts given here are the program's internal text (Windows-1252 bytes);
// everything returned is UTF-8, ready for the wire.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt {

// One change of a call, with the texts of its row.
struct CallEvent {
    std::string eventType;  // "ring", "dial" or "end"
    std::string direction;  // "IN" or "OUT"
    std::string number, name, company, date, time, duration;
    // Whether the handset took part in the call: true at the end of an
    // answered or outgoing call, false at a missed call's end and while the
    // call is not over yet (ring, dial).
    bool answered = false;
};

// The topics under one prefix P.
struct Topics {
    // The prefix as it is given (UTF-8 for the wire, as PrefixToUtf8 gives it).
    explicit Topics(std::string_view prefix);
    std::string status;    // P/status    "online" / "offline", retained
    std::string line;      // P/line      "on_hook" / "off_hook", retained
    std::string call;      // P/call      CallJson at each change of a call
    std::string lastCall;  // P/last_call the latest P/call payload, retained
};

struct Message {
    std::string topic;
    std::string payload;
};

// The topic prefix as UTF-8 without trailing '/'; empty when it cannot be
// one: empty, or holding a wildcard ('+', '#') or a NUL.
std::string PrefixToUtf8(std::string_view prefix);

// The prefix with every character outside [A-Za-z0-9_-] replaced by '_':
// the node id of the discovery topics, also part of the client id.
std::string NodeId(std::string_view prefix);

// A JSON string literal (with its quotes) of Windows-1252 text: quote and
// backslash escaped, control characters (C0, DEL and C1) as \u00XX.
std::string JsonString(std::string_view cp1252);

// {"event_type":…,"direction":…,"number":…,"name":…,"company":…,"date":…,
//  "time":…,"duration":…,"answered":true|false} on one line.
std::string CallJson(const CallEvent& call);

// The retained configuration messages that announce the sensor "Last
// caller", the binary sensor "Line in use" and the event entity "Call" of
// the program under this prefix (Windows-1252, as in the settings).
std::vector<Message> DiscoveryMessages(std::string_view prefix);

// What Home Assistant sends to the command entities, and the longest number
// the "Dial" text takes.
inline constexpr const char* kPressPayload = "PRESS";
inline constexpr const char* kOnPayload = "ON";
inline constexpr const char* kOffPayload = "OFF";
inline constexpr std::size_t kMaxDialDigits = 49;

// The topics of the remote commands under one prefix P, and the retained
// state of the "Call blocking" switch.
struct CommandTopics {
    explicit CommandTopics(std::string_view prefix);
    std::string hangup;           // P/command/hangup             "PRESS"
    std::string dial;             // P/command/dial               the digits
    std::string blockLastCaller;  // P/command/block_last_caller  "PRESS"
    std::string blocking;         // P/command/blocking           "ON" / "OFF"
    std::string blockingState;    // P/blocking                   "ON" / "OFF", retained
    // The four command topics, subscribed while commands are on.
    std::vector<std::string> Subscribed() const;
};

// The retained configuration messages that announce the command entities:
// the button "Hang up", the text "Dial", the button "Block last caller" and
// the switch "Call blocking".
std::vector<Message> CommandDiscoveryMessages(std::string_view prefix);
// Their configuration topics, emptied while commands are off.
std::vector<std::string> CommandConfigTopics(std::string_view prefix);

}  // namespace mqtt
