// The remote commands through a real mosquitto broker: what the publisher
// announces and subscribes with commands on and off, and which messages of
// the command topics it hands on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/integrations/mqtt/MqttPublisher.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/integrations/MqttTestPublish.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using mqtt::MqttPublisher;
using mqtt::MqttSettings;
using mqtt::RemoteCommand;
using mqtttest::PublishOnce;
using mqtttest::Received;
using mqtttest::TestBroker;
using mqtttest::TestSubscriber;
using mqtttest::WaitUntil;

// Every topic the tests use derives from this prefix, which is also the prefix given to the
// publisher in Settings.
const std::string kPrefix = "test/commands";
const mqtt::CommandTopics kTopics(kPrefix);

// Points the publisher at the test broker on loopback. The commands flag decides whether the
// command topics are subscribed and announced.
MqttSettings Settings(int port, bool commands) {
    MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.topicPrefix = kPrefix;
    settings.commands = commands;
    return settings;
}

// What the publisher hands on, in order.
class Heard {
public:
    // The callback may run on a thread other than the test's, so each access to readings_ takes
    // the mutex.
    MqttPublisher::CommandHeard Callback() {
        return [this](const mqtt::CommandReading& reading) {
            std::lock_guard lock(mutex_);
            readings_.push_back(reading);
        };
    }
    // Returns a copy, so the test can inspect it while the callback keeps appending.
    std::vector<mqtt::CommandReading> Readings() const {
        std::lock_guard lock(mutex_);
        return readings_;
    }
    std::size_t Count() const { return Readings().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<mqtt::CommandReading> readings_;
};

// The retained message the broker keeps on a topic, empty when none.
std::string RetainedOn(int port, const std::string& topic) {
    // A fresh subscription to this one topic. It only receives what the broker retained there plus
    // any live message.
    TestSubscriber look(port, {topic});
    // Returns a text that is neither a payload nor empty, so a failed look never passes as
    // "nothing retained".
    if (!look.WaitReady() || !look.Flush()) return "(no answer)";
    for (const Received& m : look.Messages())
        if (m.retained) return m.payload;
    return {};
}

TEST(MqttCommandsBroker, WithCommandsOnEachCommandMessageIsHandedOnOnceAndRetainedOnesAreIgnored) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    // Left on the broker before the program connects: never acted on.
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.dial, "0999", true));
    // Subscribed before the publisher exists, so live messages published during its start are
    // caught.
    TestSubscriber watch(broker.Port(), {kPrefix + "/#", "homeassistant/#"});
    ASSERT_TRUE(watch.WaitReady());

    Heard heard;
    // The callback is the fourth argument. The tests pass {} for the third.
    MqttPublisher publisher(Settings(broker.Port(), true), folder.Path(), {}, heard.Callback());
    // The switch's state comes once the command topics are subscribed.
    ASSERT_TRUE(watch.WaitFor(kTopics.blockingState, "ON")) << publisher.StateText();
    for (const mqtt::Message& m : mqtt::CommandDiscoveryMessages(kPrefix))
        EXPECT_TRUE(watch.WaitFor(m.topic, m.payload)) << m.topic;

    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.hangup, "PRESS"));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.dial, "01632960444"));
    // The space makes this dial a refused reading. It is still handed on, with a refusal that
    // quotes the payload.
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.dial, "0163 296"));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.blockLastCaller, "PRESS"));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.blocking, "OFF"));
    // After the five arrive, the extra wait gives a stray message, such as the retained "0999"
    // dial, time to show up. The exact count of 5 then proves it never did.
    ASSERT_TRUE(WaitUntil([&] { return heard.Count() >= 5; }));
    std::this_thread::sleep_for(300ms);
    const auto readings = heard.Readings();
    ASSERT_EQ(readings.size(), 5u);
    EXPECT_EQ(readings[0].command, (RemoteCommand{RemoteCommand::Kind::Hangup, "", false}));
    EXPECT_EQ(readings[1].command, (RemoteCommand{RemoteCommand::Kind::Dial, "01632960444", false}));
    EXPECT_FALSE(readings[2].command.has_value());
    EXPECT_NE(readings[2].refusal.find("\"0163 296\""), std::string::npos) << readings[2].refusal;
    EXPECT_EQ(readings[3].command, (RemoteCommand{RemoteCommand::Kind::BlockLastCaller, "", false}));
    // "OFF" on the blocking topic reads as SetBlocking with its flag false.
    EXPECT_EQ(readings[4].command, (RemoteCommand{RemoteCommand::Kind::SetBlocking, "", false}));

    // The switch follows the setting.
    publisher.PublishBlocking(false);
    EXPECT_TRUE(watch.WaitFor(kTopics.blockingState, "OFF"));
    // The state is retained, so a new subscriber sees OFF as well.
    EXPECT_EQ(RetainedOn(broker.Port(), kTopics.blockingState), "OFF");
}

TEST(MqttCommandsBroker, WithCommandsOffNothingIsHeardAnnouncedOrLeftOverFromAnEarlierRun) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    // What a run with commands on left behind.
    {
        // Its scope ends here, leaving on the broker the retained config and state a commands-on
        // run publishes.
        MqttPublisher earlier(Settings(broker.Port(), true), folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return RetainedOn(broker.Port(), kTopics.blockingState) == "ON"; }));
    }
    for (const std::string& topic : mqtt::CommandConfigTopics(kPrefix))
        ASSERT_NE(RetainedOn(broker.Port(), topic), "") << topic;

    Heard heard;
    MqttPublisher publisher(Settings(broker.Port(), false), folder.Path(), {}, heard.Callback());
    ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    // The switch state counts as stale too, beside the config topics.
    std::vector<std::string> stale = mqtt::CommandConfigTopics(kPrefix);
    stale.push_back(kTopics.blockingState);
    for (const std::string& topic : stale)
        EXPECT_TRUE(WaitUntil([&] { return RetainedOn(broker.Port(), topic).empty(); })) << topic;

    // A message on every command topic, plus a valid dial and ON, must all go unheard while
    // commands are off.
    for (const std::string& topic : kTopics.Subscribed()) ASSERT_TRUE(PublishOnce(broker.Port(), topic, "PRESS"));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.dial, "0123"));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.blocking, "ON"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(heard.Count(), 0u);
    // The rest of the discovery stays.
    EXPECT_NE(RetainedOn(broker.Port(), mqtt::DiscoveryMessages(kPrefix).front().topic), "");
}

TEST(MqttCommandsBroker, SwitchingCommandsOffRemovesTheirEntitiesAndStopsListening) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    Heard heard;
    MqttPublisher publisher(Settings(broker.Port(), true), folder.Path(), {}, heard.Callback());
    ASSERT_TRUE(WaitUntil([&] { return RetainedOn(broker.Port(), kTopics.blockingState) == "ON"; }));
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.hangup, "PRESS"));
    ASSERT_TRUE(WaitUntil([&] { return heard.Count() == 1; }));

    // Turns commands off on the running publisher, without creating a new one.
    publisher.Apply(Settings(broker.Port(), false));
    for (const std::string& topic : mqtt::CommandConfigTopics(kPrefix))
        EXPECT_TRUE(WaitUntil([&] { return RetainedOn(broker.Port(), topic).empty(); })) << topic;
    // Waits for the publisher to be connected again before publishing, so the hangup below is sent
    // to a live publisher.
    ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    ASSERT_TRUE(PublishOnce(broker.Port(), kTopics.hangup, "PRESS"));
    std::this_thread::sleep_for(500ms);
    // Still the one hangup from before the switch, so the later press was not handed on.
    EXPECT_EQ(heard.Count(), 1u);
}

}  // namespace
