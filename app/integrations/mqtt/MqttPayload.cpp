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

std::string Object(const std::vector<std::string>& pairs) {
    std::string out = "{";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) out += ",";
        out += pairs[i];
    }
    return out + "}";
}

}  // namespace

Topics::Topics(std::string_view prefix)
    : status(std::string(prefix) + "/status"),
      line(std::string(prefix) + "/line"),
      call(std::string(prefix) + "/call"),
      lastCall(std::string(prefix) + "/last_call") {}

std::string PrefixToUtf8(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    if (prefix.find_first_of(std::string_view("+#\0", 3)) != std::string_view::npos) return {};
    return automation::Cp1252ToUtf8(prefix);
}

std::string NodeId(std::string_view prefix) {
    std::string id(prefix);
    for (char& c : id) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        if (!keep) c = '_';
    }
    return id;
}

std::string JsonString(std::string_view cp1252) {
    std::string out = "\"";
    for (char b : cp1252) {
        const char32_t c = automation::Cp1252ToChar(static_cast<unsigned char>(b));
        if (c == '"' || c == '\\') {
            out += '\\';
            out += b;
        } else if (automation::IsCp1252Control(static_cast<unsigned char>(b))) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += automation::Cp1252ToUtf8(std::string_view(&b, 1));
        }
    }
    return out + "\"";
}

std::string CallJson(const CallEvent& call) {
    return Object({Pair("event_type", JsonString(call.eventType)), Pair("direction", JsonString(call.direction)),
                   Pair("number", JsonString(call.number)), Pair("name", JsonString(call.name)),
                   Pair("company", JsonString(call.company)), Pair("date", JsonString(call.date)),
                   Pair("time", JsonString(call.time)), Pair("duration", JsonString(call.duration)),
                   Pair("answered", call.answered ? "true" : "false")});
}

std::vector<Message> DiscoveryMessages(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    const std::string node = NodeId(prefix);
    // Topics as JSON strings: the prefix may hold a quote or a backslash.
    const Topics topics(prefix);
    auto topic = [](const std::string& cp1252) { return JsonString(cp1252); };
    const std::string common =
        Pair("availability_topic", topic(topics.status)) + "," + Pair("payload_available", Quoted("online")) + "," +
        Pair("payload_not_available", Quoted("offline")) + "," +
        Pair("device", Object({Pair("identifiers", "[" + Quoted("brisa_ringlore_" + node) + "]"),
                               Pair("name", Quoted("Brisa Ringlore")), Pair("model", Quoted("Caller-ID monitor"))}));
    auto config = [&](std::string_view component, std::string_view object, const std::vector<std::string>& own) {
        std::string body = Object(own);
        body.pop_back();
        body += "," + common + "}";
        return Message{"homeassistant/" + std::string(component) + "/" + node + "/" + std::string(object) + "/config",
                       body};
    };
    return {
        config("sensor", "last_caller",
               {Pair("name", Quoted("Last caller")), Pair("unique_id", Quoted(node + "_last_caller")),
                Pair("state_topic", topic(topics.lastCall)),
                Pair("value_template", Quoted("{{ value_json.name }} ({{ value_json.number }})")),
                Pair("json_attributes_topic", topic(topics.lastCall)), Pair("icon", Quoted("mdi:phone-incoming"))}),
        config("binary_sensor", "line_in_use",
               {Pair("name", Quoted("Line in use")), Pair("unique_id", Quoted(node + "_line_in_use")),
                Pair("state_topic", topic(topics.line)), Pair("payload_on", Quoted("off_hook")),
                Pair("payload_off", Quoted("on_hook")), Pair("icon", Quoted("mdi:phone-in-talk"))}),
        config("event", "call",
               {Pair("name", Quoted("Call")), Pair("unique_id", Quoted(node + "_call")),
                Pair("state_topic", topic(topics.call)),
                Pair("event_types", "[" + Quoted("ring") + "," + Quoted("dial") + "," + Quoted("end") + "," +
                                  Quoted("blocked") + "]"),
                Pair("icon", Quoted("mdi:phone-ring"))}),
    };
}

}  // namespace mqtt
