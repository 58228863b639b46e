/*
 * Tests how a message on a command topic is read into a remote command or a refusal, how a refused
 * payload is shown, and what is announced for the four command entities. ReadCommand returns
 * nothing for a topic that is not a command topic. For a command topic it returns a reading
 * holding either a command or a refusal text, never both.
 */
#include "app/integrations/mqtt/MqttCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/integrations/mqtt/MqttPayload.h"

namespace {

using mqtt::RemoteCommand;
using Kind = RemoteCommand::Kind;

TEST(MqttCommands, EachTopicTakesItsPayloadsAndRefusesTheRest) {
    const mqtt::CommandTopics topics("home/phone");
    // 49 digits is the longest dial accepted. One more digit is refused.
    const std::string digits49(49, '7');
    const struct {
        std::string topic, payload;
        std::optional<RemoteCommand> command;  // nothing: refused
    } cases[] = {
        {topics.hangup, "PRESS", RemoteCommand{Kind::Hangup, "", false}},
        {topics.hangup, "press", std::nullopt},
        {topics.hangup, "", std::nullopt},
        {topics.blockLastCaller, "PRESS", RemoteCommand{Kind::BlockLastCaller, "", false}},
        {topics.blockLastCaller, "PRESS ", std::nullopt},
        {topics.blocking, "ON", RemoteCommand{Kind::SetBlocking, "", true}},
        {topics.blocking, "OFF", RemoteCommand{Kind::SetBlocking, "", false}},
        {topics.blocking, "on", std::nullopt},
        {topics.blocking, "1", std::nullopt},
        {topics.dial, "01632960444", RemoteCommand{Kind::Dial, "01632960444", false}},
        {topics.dial, "0", RemoteCommand{Kind::Dial, "0", false}},
        {topics.dial, digits49, RemoteCommand{Kind::Dial, digits49, false}},
        {topics.dial, digits49 + "7", std::nullopt},
        {topics.dial, "", std::nullopt},
        {topics.dial, "+441632960444", std::nullopt},
        {topics.dial, "01632 960444", std::nullopt},
        {topics.dial, "0163296044\n", std::nullopt},
        {topics.dial, "*21#", std::nullopt},
        {topics.dial, "12,34", std::nullopt},
        {topics.dial, std::string("12\0" "34", 5), std::nullopt},
        // Digits of other scripts are not 0-9.
        {topics.dial, "\xD9\xA1\xD9\xA2", std::nullopt},
    };
    // Every case is on a command topic, so a reading always comes back. Its refusal is empty
    // exactly when a command was read.
    for (const auto& c : cases) {
        const std::optional<mqtt::CommandReading> reading = mqtt::ReadCommand(topics, c.topic, c.payload);
        ASSERT_TRUE(reading.has_value()) << c.topic;
        EXPECT_EQ(reading->command, c.command) << c.topic << " " << c.payload;
        EXPECT_EQ(reading->refusal.empty(), c.command.has_value()) << c.topic << " " << c.payload;
    }
}

// Only exact command topics count. A deeper level, the switch's state topic, a status topic or an
// empty topic all give no reading.
TEST(MqttCommands, OtherTopicsAreNoCommand) {
    const mqtt::CommandTopics topics("home/phone");
    for (const std::string topic : {"home/phone/status", "home/phone/command", "home/phone/command/dial/x",
                                    "other/command/dial", "home/phone/blocking", ""}) {
        EXPECT_EQ(mqtt::ReadCommand(topics, topic, "PRESS"), std::nullopt) << topic;
    }
}

// The refusal quotes the payload through ShownPayload and names the rule for the command.
TEST(MqttCommands, ARefusalShowsThePayloadSafelyAndShort) {
    const mqtt::CommandTopics topics("p");
    EXPECT_EQ(mqtt::ReadCommand(topics, topics.dial, "12a")->refusal,
              "Dial: \"12a\" refused: a number to dial has 1 to 49 digits 0-9 and nothing else");
    // Control characters, quotes and bytes outside ASCII cannot reach the
    // terminal as they are.
    EXPECT_EQ(mqtt::ShownPayload(std::string("a\x1B[2J\"\\\n\xC3\xA9", 10)), R"("a\x1B[2J\x22\x5C\x0A\xC3\xA9")");
    // A payload over 60 bytes is cut to its first 60, with the full byte count added after the
    // quotes.
    EXPECT_EQ(mqtt::ShownPayload(std::string(100, '9')), "\"" + std::string(60, '9') + "\" (100 bytes)");
}

TEST(MqttCommands, DiscoveryAnnouncesTheFourCommandEntities) {
    const auto messages = mqtt::CommandDiscoveryMessages("office/line 2/");
    const std::string common =
        R"("availability_topic":"office/line 2/status","payload_available":"online",)"
        R"("payload_not_available":"offline",)"
        R"("device":{"identifiers":["brisa_ringlore_office_line_2"],"name":"Brisa Ringlore",)"
        R"("model":"Caller-ID monitor"}})";
    const std::vector<mqtt::Message> expected = {
        {"homeassistant/button/office_line_2/hang_up/config",
         R"({"name":"Hang up","unique_id":"office_line_2_hang_up","command_topic":"office/line 2/command/hangup",)"
         R"("payload_press":"PRESS","icon":"mdi:phone-hangup",)" + common},
        {"homeassistant/text/office_line_2/dial/config",
         R"({"name":"Dial","unique_id":"office_line_2_dial","command_topic":"office/line 2/command/dial",)"
         R"("min":1,"max":49,"pattern":"^[0-9]+$","mode":"text","icon":"mdi:phone-dial",)" + common},
        {"homeassistant/button/office_line_2/block_last_caller/config",
         R"({"name":"Block last caller","unique_id":"office_line_2_block_last_caller",)"
         R"("command_topic":"office/line 2/command/block_last_caller","payload_press":"PRESS",)"
         R"("icon":"mdi:phone-cancel",)" + common},
        {"homeassistant/switch/office_line_2/call_blocking/config",
         R"({"name":"Call blocking","unique_id":"office_line_2_call_blocking",)"
         R"("command_topic":"office/line 2/command/blocking","state_topic":"office/line 2/blocking",)"
         R"("payload_on":"ON","payload_off":"OFF","icon":"mdi:phone-lock",)" + common},
    };
    ASSERT_EQ(messages.size(), expected.size());
    std::vector<std::string> configTopics;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].topic, expected[i].topic);
        EXPECT_EQ(messages[i].payload, expected[i].payload) << expected[i].topic;
        configTopics.push_back(expected[i].topic);
    }
    // The topics emptied while commands are off are the same ones.
    EXPECT_EQ(mqtt::CommandConfigTopics("office/line 2/"), configTopics);
}

}  // namespace
