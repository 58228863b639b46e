/*
 * Tests the text that reaches the broker: JSON strings converted from Windows-1252 to UTF-8, the
 * call JSON, node ids and topic prefixes, the prefix checks, the three discovery messages, and
 * which line events make call and line messages. Two call types meet here. ::CallEvent is the line
 * event with a kind and cells. mqtt::CallEvent is the message with named string fields.
 * CallMessageFor turns the first into the second.
 */
#include "app/main/startup/MqttCallWords.h"
#include "app/integrations/mqtt/MqttPayload.h"
#include "app/integrations/mqtt/TopicPrefix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using mqtt::CallEvent;

// One JsonString case: raw bytes in, the expected quoted JSON out.
struct JsonCase {
    std::string input;  // Windows-1252
    std::string json;   // UTF-8
};

TEST(MqttPayload, JsonStringEscapesAndConvertsToUtf8) {
    const std::vector<JsonCase> cases = {
        {"", "\"\""},
        {"Tobias Fenwick", "\"Tobias Fenwick\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\calls", "\"C:\\\\calls\""},
        {"a\tb\r\nc", "\"a\\u0009b\\u000D\\u000Ac\""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\""},
        {"\x7F", "\"\\u007F\""},
        // Windows-1252 letters and signs become their UTF-8 characters.
        {"Caf\xE9 M\xFCller", "\"Caf\xC3\xA9 M\xC3\xBC\x6C\x6C" "er\""},
        {"\x80 \x93x\x94 \x99", "\"\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x84\xA2\""},
        // The bytes the code page leaves undefined are C1 controls: escaped.
        {"\x81\x8D\x8F\x90\x9D", "\"\\u0081\\u008D\\u008F\\u0090\\u009D\""},
        {"\xA0\xFF", "\"\xC2\xA0\xC3\xBF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(mqtt::JsonString(c.input), c.json) << c.input;
}

TEST(MqttPayload, CallJsonHasEveryFieldInOrder) {
    // The fields are given by position in the order the JSON keys follow: event type, direction,
    // number, name, company, date, time, duration.
    CallEvent call{"end", "IN", "01632960333", "Tobias \"Toby\" Fenwick", "Fenwick Joinery",
                   "03/02/2024", "14:05:09", "00:01:05"};
    // answered is set apart and written as a bare JSON boolean, not a string.
    call.answered = true;
    EXPECT_EQ(mqtt::CallJson(call),
              R"({"event_type":"end","direction":"IN","number":"01632960333","name":"Tobias \"Toby\" Fenwick",)"
              R"("company":"Fenwick Joinery","date":"03/02/2024","time":"14:05:09","duration":"00:01:05",)"
              R"("answered":true})");
    // Default fields still give every key, with empty strings and false.
    EXPECT_EQ(mqtt::CallJson(CallEvent{}),
              R"({"event_type":"","direction":"","number":"","name":"","company":"","date":"","time":"","duration":"",)"
              R"("answered":false})");
}

// Any other byte becomes '_'. The test covers '/', space, '.', ':' and a single Windows-1252 byte.
TEST(MqttPayload, NodeIdKeepsOnlyLettersDigitsUnderscoreAndHyphen) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"brisa-ringlore", "brisa-ringlore"},
        {"office/line_2", "office_line_2"},
        {"a b.c:d", "a_b_c_d"},
        {"Caf\xE9", "Caf_"},  // one character, one '_'
        {"", ""},
    };
    for (const auto& [prefix, node] : cases) EXPECT_EQ(mqtt::NodeId(prefix), node) << prefix;
}

// The prefix comes out as UTF-8 with one trailing slash dropped. A prefix with a wildcard or a
// NUL, or one that is nothing but "/", comes out empty.
TEST(MqttPayload, PrefixIsUtf8WithoutTrailingSlashAndRefusesWildcards) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"brisa-ringlore", "brisa-ringlore"},
        {"home/phone/", "home/phone"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"", ""},
        {"/", ""},
        {"home/+/phone", ""},
        {"home/#", ""},
        {std::string("a\0b", 3), ""},
    };
    for (const auto& [prefix, utf8] : cases) EXPECT_EQ(mqtt::PrefixToUtf8(prefix), utf8) << prefix;
    const mqtt::Topics topics("home/phone");
    // Each topic is the prefix, a slash and a fixed name. The last call uses "last_call".
    EXPECT_EQ(topics.status, "home/phone/status");
    EXPECT_EQ(topics.line, "home/phone/line");
    EXPECT_EQ(topics.call, "home/phone/call");
    EXPECT_EQ(topics.lastCall, "home/phone/last_call");
}

// Each refused prefix gets one sentence. Named controls (TAB, NUL, DEL) are called by name. Any
// other control, including the C1 byte 0x81, is called "a control character" with its number.
TEST(MqttPayload, PrefixProblemNamesWhatTheBrokerCannotUse) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "The topic prefix is empty."},
        {"home/+/phone", "The topic prefix cannot hold \"+\": it is a wildcard in MQTT."},
        {"home/#", "The topic prefix cannot hold \"#\": it is a wildcard in MQTT."},
        {"line\t1", "The topic prefix cannot hold a TAB (character 9): MQTT topics cannot hold control characters."},
        {std::string("a\0b", 3),
         "The topic prefix cannot hold a NUL (character 0): MQTT topics cannot hold control characters."},
        {"a\x01", "The topic prefix cannot hold a control character (character 1): MQTT topics cannot hold control "
                  "characters."},
        {"a\x7F", "The topic prefix cannot hold a DEL (character 127): MQTT topics cannot hold control characters."},
        // The bytes the code page leaves undefined are the C1 control characters.
        {"line\x81", "The topic prefix cannot hold a control character (character 129): MQTT topics cannot hold "
                     "control characters."},
        {"$SYS/phone", "The topic prefix cannot begin with \"$\": topics that begin with it are the broker's own."},
        {"/phone", "The topic prefix cannot begin with \"/\": the first level of every topic would have no name."},
        {"home/phone/", "The topic prefix cannot end with \"/\": a level of every topic would have no name."},
        {"home//phone", "The topic prefix cannot hold \"//\": the level between the two would have no name."},
        // The first fault from the left is the one named.
        {"a#b+c", "The topic prefix cannot hold \"#\": it is a wildcard in MQTT."},
    };
    for (const auto& [prefix, sentence] : refused) EXPECT_EQ(mqtt::PrefixProblem(prefix), sentence) << prefix;
    // Printable Windows-1252 signs (0x80 is the euro sign), spaces and inner
    // '$' are fine.
    for (const std::string prefix : {"brisa-ringlore", "office/line 2", "Caf\xE9/\x80", "a$b", "x"}) {
        EXPECT_EQ(mqtt::PrefixProblem(prefix), std::nullopt) << prefix;
    }
}

// The last-caller sensor reads last_call twice: for its state through a template, and for its
// attributes. The line sensor maps off_hook and on_hook to on and off.
TEST(MqttPayload, DiscoveryAnnouncesTheThreeEntities) {
    const auto messages = mqtt::DiscoveryMessages("office/line 2/");
    const std::string common =
        R"("availability_topic":"office/line 2/status","payload_available":"online",)"
        R"("payload_not_available":"offline",)"
        R"("device":{"identifiers":["brisa_ringlore_office_line_2"],"name":"Brisa Ringlore",)"
        R"("model":"Caller-ID monitor"}})";
    const std::vector<mqtt::Message> expected = {
        {"homeassistant/sensor/office_line_2/last_caller/config",
         R"({"name":"Last caller","unique_id":"office_line_2_last_caller","state_topic":"office/line 2/last_call",)"
         R"j("value_template":"{{ value_json.name }} ({{ value_json.number }})",)j"
         R"("json_attributes_topic":"office/line 2/last_call","icon":"mdi:phone-incoming",)" + common},
        {"homeassistant/binary_sensor/office_line_2/line_in_use/config",
         R"({"name":"Line in use","unique_id":"office_line_2_line_in_use","state_topic":"office/line 2/line",)"
         R"("payload_on":"off_hook","payload_off":"on_hook","icon":"mdi:phone-in-talk",)" + common},
        {"homeassistant/event/office_line_2/call/config",
         R"({"name":"Call","unique_id":"office_line_2_call","state_topic":"office/line 2/call",)"
         R"("event_types":["ring","dial","end","blocked"],"icon":"mdi:phone-ring",)" + common},
    };
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].topic, expected[i].topic);
        EXPECT_EQ(messages[i].payload, expected[i].payload) << expected[i].topic;
    }
}

TEST(MqttPayload, DiscoveryEscapesThePrefixInsideJson) {
    // Holds a quote, a backslash and a Windows-1252 byte, to test both the topic and the JSON
    // forms.
    const auto messages = mqtt::DiscoveryMessages("a\"b\\c\xE9");
    ASSERT_FALSE(messages.empty());
    // The node id replaces each of the three with '_'.
    EXPECT_EQ(messages[0].topic, "homeassistant/sensor/a_b_c_/last_caller/config");
    // Inside the JSON the same prefix is escaped and converted to UTF-8.
    EXPECT_NE(messages[0].payload.find(R"("state_topic":"a\"b\\c)" "\xC3\xA9" R"(/last_call")"), std::string::npos)
        << messages[0].payload;
}

// Which call events reach P/call and P/line, and with which word.
TEST(MqttPayload, CallEventsMakeTheirMessages) {
    using Kind = ::CallEvent::Kind;
    const struct {
        Kind kind;
        // Missed shares "end" with Ended. The JSON's answered then tells the two apart.
        const char* word;  // nullptr: no message on P/call
        // Empty: the event leaves P/line alone. Only OffHook (true) and OnHook (false) set it.
        std::optional<bool> offHook;
    } cases[] = {
        {Kind::Ring, "ring", std::nullopt},     {Kind::Dialled, "dial", std::nullopt},
        {Kind::Ended, "end", std::nullopt},     {Kind::Missed, "end", std::nullopt},
        {Kind::Answered, nullptr, std::nullopt}, {Kind::DialledDigit, nullptr, std::nullopt},
        {Kind::Kept, nullptr, std::nullopt},    {Kind::OffHook, nullptr, true},
        {Kind::OnHook, nullptr, false},
    };
    for (const auto& c : cases) {
        ::CallEvent event;
        event.kind = c.kind;
        // The cells are given as date, time, direction, number, name, company and duration. The
        // JSON check below shows each reaching its named field.
        event.cells = {"1 Mar", "10:00:00", "IN", "0123", "Ann", "Acme", "00:01:05"};
        // Only Ended is answered here, so only its JSON says true.
        event.answered = c.kind == Kind::Ended;
        const std::optional<mqtt::CallEvent> call = mqtt::CallMessageFor(event);
        EXPECT_EQ(mqtt::LineStateFor(event), c.offHook) << static_cast<int>(c.kind);
        ASSERT_EQ(call.has_value(), c.word != nullptr) << static_cast<int>(c.kind);
        if (!call) continue;
        EXPECT_EQ(call->eventType, c.word);
        EXPECT_EQ(mqtt::CallJson(*call),
                  std::string("{\"event_type\":\"") + c.word +
                      "\",\"direction\":\"IN\",\"number\":\"0123\",\"name\":\"Ann\",\"company\":\"Acme\","
                      "\"date\":\"1 Mar\",\"time\":\"10:00:00\",\"duration\":\"00:01:05\",\"answered\":" +
                      (c.kind == Kind::Ended ? "true" : "false") + "}");
    }
}

}  // namespace
