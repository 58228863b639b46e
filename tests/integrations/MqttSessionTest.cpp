// The publisher's client id and how it meets a broker that takes its
// session away or closes its connection.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/integrations/mqtt/ClientId.h"
#include "app/integrations/mqtt/MqttPublisher.h"
#include "tests/integrations/MqttFakeBroker.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using mqtt::MqttPublisher;
using mqtt::MqttSettings;
using mqtttest::FakeBroker;
using mqtttest::TestBroker;
using mqtttest::WaitUntil;
using testsupport::TempFolder;

MqttSettings Settings(int port) {
    MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    return settings;  // the default prefix
}

TEST(MqttSession, ClientIdIsStablePerMachineAndFolder) {
    const std::string id = mqtt::ClientId("kitchen-pc", "/home/anna/.local/lib/brisa-ringlore/");
    EXPECT_EQ(id, mqtt::ClientId("kitchen-pc", "/home/anna/.local/lib/brisa-ringlore/"));
    EXPECT_EQ(id.rfind("brisa-ringlore-", 0), 0u) << id;
    EXPECT_EQ(id.size(), 23u) << id;
    EXPECT_NE(id, mqtt::ClientId("kitchen-pc", "/home/anna/line2/"));
    EXPECT_NE(id, mqtt::ClientId("office-pc", "/home/anna/.local/lib/brisa-ringlore/"));
    // The parts cannot trade characters.
    EXPECT_NE(mqtt::ClientId("ab", "c/"), mqtt::ClientId("a", "bc/"));
}

TEST(MqttSession, TwoLinesWithTheSamePrefixStayConnectedTogether) {
    TestBroker broker;
    broker.Start();
    const TempFolder line1, line2;
    // Each change of state is looked at as it happens: a connection lost and
    // made again between two looks from here still counts.
    std::atomic<MqttPublisher*> firstSeen{nullptr};
    std::atomic<MqttPublisher*> secondSeen{nullptr};
    std::atomic<int> drops = 0;
    auto watch = [&drops](std::atomic<MqttPublisher*>& seen) {
        return [&drops, &seen] {
            MqttPublisher* p = seen.load();
            if (p != nullptr && !p->Connected()) ++drops;
        };
    };
    MqttPublisher first(Settings(broker.Port()), line1.Path(), watch(firstSeen));
    MqttPublisher second(Settings(broker.Port()), line2.Path(), watch(secondSeen));
    ASSERT_TRUE(WaitUntil([&] { return first.Connected() && second.Connected(); }))
        << first.StateText() << " / " << second.StateText();
    firstSeen = &first;
    secondSeen = &second;
    // Knocking each other off would show within a few seconds.
    EXPECT_FALSE(WaitUntil([&] { return !first.Connected() || !second.Connected(); }, 3s))
        << first.StateText() << " / " << second.StateText();
    EXPECT_EQ(drops.load(), 0);
    firstSeen = nullptr;  // the publishers go before the lambdas' view of them
    secondSeen = nullptr;
}

TEST(MqttSession, ASessionTakenOverIsNamedAndNotFoughtFor) {
    FakeBroker broker(FakeBroker::Behaviour::TakesSessionOver);
    const TempFolder folder;
    MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    const std::string expected = "Not connected: another client connected to 127.0.0.1:" +
                                 std::to_string(broker.Port()) + " with the same client id (" +
                                 mqtt::ClientId(mqtt::ThisHostName(), folder.Path()) +
                                 ") and took the session over; trying again in 5 minutes";
    ASSERT_TRUE(WaitUntil([&] { return publisher.StateText() == expected; })) << publisher.StateText();
    EXPECT_FALSE(WaitUntil([&] { return broker.Connects().size() > 1; }, 3s));
}

TEST(MqttSession, ABrokerThatKeepsClosingTheConnectionIsTriedLessAndLessOften) {
    FakeBroker broker(FakeBroker::Behaviour::ClosesAtOnce);
    const TempFolder folder;
    MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    // Connections at about 0, 1 and 3 s, the next at 7 s; a retry every
    // second would make five.
    std::this_thread::sleep_for(4500ms);
    EXPECT_GE(broker.Connects().size(), 2u);
    EXPECT_LE(broker.Connects().size(), 3u);
    EXPECT_NE(publisher.StateText().find("the broker keeps closing the connection soon after it is made: another "
                                         "client may be using the client id " +
                                         mqtt::ClientId(mqtt::ThisHostName(), folder.Path())),
              std::string::npos)
        << publisher.StateText();
}

TEST(MqttSession, ABrokerOfMqtt311IsSpokenToInMqtt311) {
    FakeBroker broker(FakeBroker::Behaviour::Only311);
    const TempFolder folder;
    MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    EXPECT_EQ(broker.Connects(), (std::vector<int>{5, 4}));
}

}  // namespace
