/*
 * Produces everything the publisher sends: topic names under a prefix, the JSON of a call, and the
 * Home Assistant discovery configuration messages. Quoted, Pair and Object assemble JSON by plain
 * concatenation, while JsonString turns Windows-1252 text into escaped UTF-8. DiscoveryBuilder
 * holds the node id, the topics and the availability and device part every entity shares, and
 * Config merges an entity's own pairs with that part. The discovery functions strip trailing
 * slashes from the prefix first, so "home/" and "home" give the same messages.
 */
#include "app/integrations/mqtt/MqttPayload.h"

#include <cstdio>

#include "platform/objectmodel/Cp1252.h"

namespace mqtt {

namespace {

// A JSON string literal of UTF-8 text that holds no quote, backslash or
// control character (topic names and fixed words).
std::string Quoted(std::string_view plain) { return "\"" + std::string(plain) + "\""; }

// One "key":value pair; value is already JSON.
std::string Pair(std::string_view key, std::string_view value) { return Quoted(key) + ":" + std::string(value); }

// Joins already-formatted pairs with commas inside braces; an empty list gives "{}".
std::string Object(const std::vector<std::string>& pairs) {
    std::string out = "{";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) out += ",";
        out += pairs[i];
    }
    return out + "}";
}

}  // namespace

// Only appends fixed suffixes: "home" gives "home/status", and a trailing slash is not removed
// here.
Topics::Topics(std::string_view prefix)
    : status(std::string(prefix) + "/status"),
      line(std::string(prefix) + "/line"),
      call(std::string(prefix) + "/call"),
      lastCall(std::string(prefix) + "/last_call") {}

std::string PrefixToUtf8(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    // The view is built with length 3 so the NUL is among the searched characters; a bare literal
    // would end before it. An empty or all-slash prefix arrives here empty and stays empty.
    if (prefix.find_first_of(std::string_view("+#\0", 3)) != std::string_view::npos) return {};
    return automation::Cp1252ToUtf8(prefix);
}

std::string NodeId(std::string_view prefix) {
    std::string id(prefix);
    for (char& c : id) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        // Replacement is byte for byte, so each Windows-1252 byte outside the set becomes one '_';
        // "home/phone 1" gives "home_phone_1".
        if (!keep) c = '_';
    }
    return id;
}

std::string JsonString(std::string_view cp1252) {
    std::string out = "\"";
    for (char b : cp1252) {
        const char32_t c = automation::Cp1252ToChar(static_cast<unsigned char>(b));
        if (c == '"' || c == '\\') {
            // Quote and backslash are ASCII, so the raw byte can follow the backslash unchanged.
            out += '\\';
            out += b;
        } else if (automation::IsCp1252Control(static_cast<unsigned char>(b))) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            // Each byte is converted alone; Windows-1252 has one byte per character, so no
            // character is split.
            out += automation::Cp1252ToUtf8(std::string_view(&b, 1));
        }
    }
    return out + "\"";
}

std::string CallJson(const CallEvent& call) {
    // Every text field passes through JsonString; answered alone is a bare JSON boolean.
    return Object({Pair("event_type", JsonString(call.eventType)), Pair("direction", JsonString(call.direction)),
                   Pair("number", JsonString(call.number)), Pair("name", JsonString(call.name)),
                   Pair("company", JsonString(call.company)), Pair("date", JsonString(call.date)),
                   Pair("time", JsonString(call.time)), Pair("duration", JsonString(call.duration)),
                   Pair("answered", call.answered ? "true" : "false")});
}

namespace {

// Builds the discovery messages of one program under a prefix: each entity's
// own fields followed by the availability and the device they share.
class DiscoveryBuilder {
public:
    // The shared part is built once: availability on P/status with online and offline, and one
    // device identified as brisa_ringlore_ plus the node id, so the entities of one prefix belong
    // to the same device.
    explicit DiscoveryBuilder(std::string_view prefix) : node_(NodeId(prefix)), topics_(prefix) {
        common_ = Pair("availability_topic", JsonString(topics_.status)) + "," +
                  Pair("payload_available", Quoted("online")) + "," +
                  Pair("payload_not_available", Quoted("offline")) + "," +
                  Pair("device", Object({Pair("identifiers", "[" + Quoted("brisa_ringlore_" + node_) + "]"),
                                         Pair("name", Quoted("Brisa Ringlore")),
                                         Pair("model", Quoted("Caller-ID monitor"))}));
    }

    const std::string& Node() const { return node_; }
    const Topics& Names() const { return topics_; }

    // Topics as JSON strings: the prefix may hold a quote or a backslash.
    static std::string Topic(const std::string& cp1252) { return JsonString(cp1252); }
    // Quoted without escaping is enough because node_ holds only [A-Za-z0-9_-].
    std::string UniqueId(std::string_view object) const { return Quoted(node_ + "_" + std::string(object)); }

    Message Config(std::string_view component, std::string_view object, const std::vector<std::string>& own) const {
        std::string body = Object(own);
        // Removes the closing brace of the entity's own object so the shared pairs join it:
        // {"name":…} becomes {"name":…,"availability_topic":…}.
        body.pop_back();
        body += "," + common_ + "}";
        return Message{ConfigTopic(component, node_, object), body};
    }

    // Static so CommandConfigTopics can name topics without building messages; ("button", "home",
    // "hang_up") gives homeassistant/button/home/hang_up/config.
    static std::string ConfigTopic(std::string_view component, std::string_view node, std::string_view object) {
        return "homeassistant/" + std::string(component) + "/" + std::string(node) + "/" + std::string(object) +
               "/config";
    }

private:
    std::string node_;
    // Built from the Windows-1252 prefix, so these names go through JsonString before entering
    // JSON.
    Topics topics_;
    std::string common_;
};

// The same stripping as PrefixToUtf8, but the bytes stay Windows-1252 and wildcards are not
// refused.
std::string_view WithoutTrailingSlashes(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    return prefix;
}

}  // namespace

std::vector<Message> DiscoveryMessages(std::string_view prefix) {
    const DiscoveryBuilder b(WithoutTrailingSlashes(prefix));
    const Topics& topics = b.Names();
    // The sensor reads P/last_call, shows name and number through its template and exposes the
    // whole JSON object as attributes; the event entity reads P/call, whose event_type must be one
    // of the listed types.
    return {
        b.Config("sensor", "last_caller",
                 {Pair("name", Quoted("Last caller")), Pair("unique_id", b.UniqueId("last_caller")),
                  Pair("state_topic", b.Topic(topics.lastCall)),
                  Pair("value_template", Quoted("{{ value_json.name }} ({{ value_json.number }})")),
                  Pair("json_attributes_topic", b.Topic(topics.lastCall)), Pair("icon", Quoted("mdi:phone-incoming"))}),
        b.Config("binary_sensor", "line_in_use",
                 {Pair("name", Quoted("Line in use")), Pair("unique_id", b.UniqueId("line_in_use")),
                  Pair("state_topic", b.Topic(topics.line)), Pair("payload_on", Quoted("off_hook")),
                  Pair("payload_off", Quoted("on_hook")), Pair("icon", Quoted("mdi:phone-in-talk"))}),
        b.Config("event", "call",
                 {Pair("name", Quoted("Call")), Pair("unique_id", b.UniqueId("call")),
                  Pair("state_topic", b.Topic(topics.call)),
                  Pair("event_types", "[" + Quoted("ring") + "," + Quoted("dial") + "," + Quoted("end") + "," +
                                          Quoted("blocked") + "]"),
                  Pair("icon", Quoted("mdi:phone-ring"))}),
    };
}

// Commands sit under P/command/, while the switch's state lives at P/blocking beside the other
// state topics.
CommandTopics::CommandTopics(std::string_view prefix)
    : hangup(std::string(prefix) + "/command/hangup"),
      dial(std::string(prefix) + "/command/dial"),
      blockLastCaller(std::string(prefix) + "/command/block_last_caller"),
      blocking(std::string(prefix) + "/command/blocking"),
      blockingState(std::string(prefix) + "/blocking") {}

// blockingState is left out: it is published, not listened to.
std::vector<std::string> CommandTopics::Subscribed() const { return {hangup, dial, blockLastCaller, blocking}; }

std::vector<Message> CommandDiscoveryMessages(std::string_view prefix) {
    // Stripped once so the builder and CommandTopics see the same prefix.
    prefix = WithoutTrailingSlashes(prefix);
    const DiscoveryBuilder b(prefix);
    const CommandTopics commands(prefix);
    // The payload constants are the ones the command reader compares against, and the Dial text's
    // min, max and pattern state the same digits rule, so the entities and the reader agree.
    return {
        b.Config("button", "hang_up",
                 {Pair("name", Quoted("Hang up")), Pair("unique_id", b.UniqueId("hang_up")),
                  Pair("command_topic", b.Topic(commands.hangup)), Pair("payload_press", Quoted(kPressPayload)),
                  Pair("icon", Quoted("mdi:phone-hangup"))}),
        b.Config("text", "dial",
                 {Pair("name", Quoted("Dial")), Pair("unique_id", b.UniqueId("dial")),
                  Pair("command_topic", b.Topic(commands.dial)), Pair("min", "1"),
                  Pair("max", std::to_string(kMaxDialDigits)), Pair("pattern", Quoted("^[0-9]+$")),
                  Pair("mode", Quoted("text")), Pair("icon", Quoted("mdi:phone-dial"))}),
        b.Config("button", "block_last_caller",
                 {Pair("name", Quoted("Block last caller")), Pair("unique_id", b.UniqueId("block_last_caller")),
                  Pair("command_topic", b.Topic(commands.blockLastCaller)),
                  Pair("payload_press", Quoted(kPressPayload)), Pair("icon", Quoted("mdi:phone-cancel"))}),
        b.Config("switch", "call_blocking",
                 {Pair("name", Quoted("Call blocking")), Pair("unique_id", b.UniqueId("call_blocking")),
                  Pair("command_topic", b.Topic(commands.blocking)), Pair("state_topic", b.Topic(commands.blockingState)),
                  Pair("payload_on", Quoted(kOnPayload)), Pair("payload_off", Quoted(kOffPayload)),
                  Pair("icon", Quoted("mdi:phone-lock"))}),
    };
}

// Must list the same component and object pairs as CommandDiscoveryMessages, or the topics emptied
// would miss ones announced earlier.
std::vector<std::string> CommandConfigTopics(std::string_view prefix) {
    const std::string node = NodeId(WithoutTrailingSlashes(prefix));
    return {DiscoveryBuilder::ConfigTopic("button", node, "hang_up"),
            DiscoveryBuilder::ConfigTopic("text", node, "dial"),
            DiscoveryBuilder::ConfigTopic("button", node, "block_last_caller"),
            DiscoveryBuilder::ConfigTopic("switch", node, "call_blocking")};
}

}  // namespace mqtt
