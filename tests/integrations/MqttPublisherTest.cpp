// The publisher against a real mosquitto broker on a loopback port.

#include "app/integrations/mqtt/MqttPublisher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/integrations/MqttTestBroker.h"
#include "tests/support/Files.h"

namespace {

using mqtt::CallEvent;
using mqtt::MqttPublisher;
using mqtt::MqttSettings;
using mqtttest::Received;
using mqtttest::TestBroker;
using mqtttest::TestSubscriber;
using mqtttest::WaitUntil;

// The prefix holds a space, so these tests also cover topics with a space in them.
const std::string kPrefix = "test/line 1";
// Covers every topic under the prefix and every discovery topic under "homeassistant/".
const std::vector<std::string> kFilters = {kPrefix + "/#", "homeassistant/#"};

MqttSettings Settings(int port) {
    MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.topicPrefix = kPrefix;
    return settings;
}

// Every call here is a ring with a zero duration. Only the number and name change with i.
CallEvent Call(int i) {
    return {"ring", "IN", "0163296" + std::to_string(1000 + i), "Caller " + std::to_string(i), "Company",
            "03/02/2024", "14:05:09", "00:00:00"};
}

// What the publisher sends on each connection, in order: status, discovery,
// line, the kept calls, the last call.
std::vector<Received> OnConnect(bool offHook, const std::vector<CallEvent>& calls) {
    std::vector<Received> expected = {{kPrefix + "/status", "online", false}};
    // Discovery comes in the order DiscoveryMessages returns it, between the status and the line.
    for (const auto& m : mqtt::DiscoveryMessages(kPrefix)) expected.push_back({m.topic, m.payload, false});
    expected.push_back({kPrefix + "/line", offHook ? "off_hook" : "on_hook", false});
    for (const auto& c : calls) expected.push_back({kPrefix + "/call", mqtt::CallJson(c), false});
    // last_call is only expected when at least one call was kept, and it repeats the newest one.
    if (!calls.empty()) expected.push_back({kPrefix + "/last_call", mqtt::CallJson(calls.back()), false});
    return expected;
}

// The messages that were published while the subscription existed.
std::vector<Received> Live(const std::vector<Received>& messages) {
    std::vector<Received> out;
    for (const auto& m : messages) {
        // A retained flag marks a message the broker delivered from its store when the
        // subscription was made, so dropping those leaves what was published afterwards.
        if (!m.retained) out.push_back(m);
    }
    return out;
}

// The messages of the latest connection: from the last "online" on, with
// the retain flags cleared (messages kept for a session arrive without them).
std::vector<Received> FromOnline(std::vector<Received> messages) {
    const Received online{kPrefix + "/status", "online", false};
    // Searches from the back for the newest "online". std::prev(last.base()) turns the reverse
    // iterator back into the forward position of that element. For [a, online, b, online, c], out
    // is [online, c]. With no "online", out starts at end() and is empty.
    const auto last = std::find(messages.rbegin(), messages.rend(), online);
    std::vector<Received> out(last == messages.rend() ? messages.end() : std::prev(last.base()), messages.end());
    // Cleared so the result can be compared with OnConnect, which expects every flag to be false.
    for (auto& m : out) m.retained = false;
    return out;
}

// A persistent session on the broker that keeps what is published while
// the broker or the subscriber is away.
void MakeWatcherSession(TestBroker& broker) {
    // The subscriber is destroyed straight away. Only its subscription under the id "watcher"
    // matters, and a later subscriber with that id picks up what was queued for it.
    TestSubscriber watcher(broker.Port(), kFilters, "watcher");
    ASSERT_TRUE(watcher.WaitReady());
}

TEST(MqttPublisher, PublishesRetainedStateDiscoveryAndCalls) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    // Atomic because the callback increments it for the publisher while this thread reads it.
    std::atomic<int> changes = 0;
    MqttPublisher publisher(Settings(broker.Port()), folder.Path(), [&] { ++changes; });
    ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    EXPECT_EQ(publisher.StateText(), "Connected to 127.0.0.1:" + std::to_string(broker.Port()));
    // At least one change of state must have been reported by the time Connected is true.
    EXPECT_GE(changes.load(), 1);

    // Connected comes with the broker's answer; the state follows it. Once a
    // first subscriber has the line (published last), the broker holds it
    // all.
    {
        TestSubscriber first(broker.Port(), kFilters);
        ASSERT_TRUE(first.WaitReady());
        ASSERT_TRUE(first.WaitFor(kPrefix + "/line", "on_hook"));
    }
    // A subscriber that comes later gets the retained state.
    {
        TestSubscriber late(broker.Port(), kFilters);
        ASSERT_TRUE(late.WaitReady());
        ASSERT_TRUE(late.WaitFor(kPrefix + "/line", "on_hook"));
        // The retained set a late subscriber should get: status, line and every discovery
        // configuration, each with the retain flag.
        std::vector<Received> expected = {{kPrefix + "/status", "online", true}, {kPrefix + "/line", "on_hook", true}};
        for (const auto& m : mqtt::DiscoveryMessages(kPrefix)) expected.push_back({m.topic, m.payload, true});
        // Waits for the full count first, because the line can arrive before the other retained
        // messages.
        ASSERT_TRUE(WaitUntil([&] { return late.Messages().size() >= expected.size(); }));
        auto got = late.Messages();
        // Both lists are sorted by topic, so the check does not depend on the order in which
        // retained messages are delivered.
        std::sort(got.begin(), got.end(), [](const Received& a, const Received& b) { return a.topic < b.topic; });
        std::sort(expected.begin(), expected.end(), [](const Received& a, const Received& b) { return a.topic < b.topic; });
        EXPECT_EQ(got, expected);
    }

    TestSubscriber live(broker.Port(), kFilters);
    ASSERT_TRUE(live.WaitReady());
    publisher.PublishLine(true);
    const CallEvent call = Call(1);
    publisher.PublishCall(call);
    ASSERT_TRUE(live.WaitFor(kPrefix + "/last_call", mqtt::CallJson(call)));
    // Live removes the retained state this subscriber got when it subscribed, leaving only the
    // three messages published after it: line, call, last call.
    EXPECT_EQ(Live(live.Messages()), (std::vector<Received>{{kPrefix + "/line", "off_hook", false},
                                                        {kPrefix + "/call", mqtt::CallJson(call), false},
                                                        {kPrefix + "/last_call", mqtt::CallJson(call), false}}));

    // Only the last call and the line stay on the broker.
    TestSubscriber later(broker.Port(), {kPrefix + "/call", kPrefix + "/last_call", kPrefix + "/line"});
    ASSERT_TRUE(later.WaitReady());
    ASSERT_TRUE(later.WaitFor(kPrefix + "/last_call", mqtt::CallJson(call)));
    ASSERT_TRUE(later.WaitFor(kPrefix + "/line", "off_hook"));
    // Exactly two: the call topic itself is not retained, so only last_call and line come back.
    EXPECT_EQ(later.Messages().size(), 2u);
}

TEST(MqttPublisher, CleanDestructionLeavesOfflineRetained) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    {
        MqttPublisher publisher(Settings(broker.Port()), folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    }
    TestSubscriber subscriber(broker.Port(), {kPrefix + "/status"});
    // Destroying the publisher while it is connected leaves "offline" retained in place of
    // "online".
    ASSERT_TRUE(subscriber.WaitFor(kPrefix + "/status", "offline"));
    EXPECT_EQ(subscriber.Messages(), (std::vector<Received>{{kPrefix + "/status", "offline", true}}));
}

TEST(MqttPublisher, BrokerDownAtStartGetsEverythingOnceItRuns) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    // The watcher session must exist before the broker stops, so the broker can queue messages for
    // it.
    MakeWatcherSession(broker);
    broker.Stop();

    MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    // Waits for the refused connection to show up in the state before the calls are published, so
    // they are published while not connected.
    ASSERT_TRUE(WaitUntil([&] { return publisher.StateText().find("Connection refused") != std::string::npos; }))
        << publisher.StateText();
    EXPECT_EQ(publisher.StateText(),
              "Not connected: cannot reach 127.0.0.1:" + std::to_string(broker.Port()) + ": Connection refused");
    const std::vector<CallEvent> calls = {Call(1), Call(2), Call(3)};
    publisher.PublishLine(true);
    for (const auto& c : calls) publisher.PublishCall(c);

    broker.Start();
    // Connecting again as "watcher" delivers what the broker kept for that session.
    TestSubscriber watcher(broker.Port(), kFilters, "watcher");
    ASSERT_TRUE(watcher.WaitFor(kPrefix + "/last_call", mqtt::CallJson(calls.back()))) << publisher.StateText();
    EXPECT_TRUE(publisher.Connected());
    // FromOnline drops anything from before the last "online". The line is expected as off_hook,
    // then calls 1 to 3, then last_call with call 3.
    EXPECT_EQ(FromOnline(watcher.Messages()), OnConnect(true, calls));
}

TEST(MqttPublisher, BrokerRestartDeliversTheLatestHundredCallsInOrder) {
    const testsupport::TempFolder folder;
    TestBroker broker;
    broker.Start();
    MakeWatcherSession(broker);
    MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
    // Published while connected, so the broker already has it and it is not part of the expected
    // replay.
    publisher.PublishCall(Call(0));

    broker.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !publisher.Connected(); }));
    EXPECT_EQ(publisher.StateText().rfind("Not connected: lost the connection to 127.0.0.1:", 0), 0u)
        << publisher.StateText();
    std::vector<CallEvent> calls;
    // 105 calls are published while the broker is down, five more than are kept.
    for (int i = 1; i <= 105; ++i) {
        calls.push_back(Call(i));
        publisher.PublishCall(calls.back());
    }

    broker.Start();
    TestSubscriber watcher(broker.Port(), kFilters, "watcher");
    // The longer wait covers delivery of more than a hundred messages after the restart.
    ASSERT_TRUE(watcher.WaitFor(kPrefix + "/last_call", mqtt::CallJson(calls.back()), std::chrono::seconds(15)))
        << publisher.StateText();
    EXPECT_EQ(FromOnline(watcher.Messages()),
              OnConnect(false, std::vector<CallEvent>(calls.end() - 100, calls.end())));
    EXPECT_TRUE(publisher.Connected());
}

TEST(MqttPublisher, LogInIsAcceptedOrRefusedWithTheReason) {
    const testsupport::TempFolder folder;
    struct Case {
        std::string username, password;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"phone", "s3cret-Pw", true},
        {"phone", "wrong-Pw", false},
        {"nobody", "s3cret-Pw", false},
        {"", "", false},
    };
    // The broker accepts only this user name and password.
    TestBroker broker("phone", "s3cret-Pw");
    broker.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username + " / " + c.password);
        MqttSettings settings = Settings(broker.Port());
        settings.username = c.username;
        settings.password = c.password;
        // Each case builds a new publisher in the same folder and destroys it at the end of the
        // loop body.
        MqttPublisher publisher(settings, folder.Path());
        if (c.accepted) {
            EXPECT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return publisher.StateText().find("refused") != std::string::npos; }))
                << publisher.StateText();
            EXPECT_FALSE(publisher.Connected());
            // The text must start with this phrase. The rest, which names what was refused, is not
            // checked.
            EXPECT_EQ(publisher.StateText().rfind("Not connected: the broker refused the ", 0), 0u)
                << publisher.StateText();
        }
        // An empty password is skipped, because find("") would always match at position 0.
        if (!c.password.empty()) {
            EXPECT_EQ(publisher.StateText().find(c.password), std::string::npos);
        }
    }
}

TEST(MqttPublisher, SettingsThatCannotConnectSayWhy) {
    const testsupport::TempFolder folder;
    struct Case {
        MqttSettings settings;
        std::string text;
    };
    MqttSettings off = Settings(1883);
    off.enabled = false;
    MqttSettings noHost = Settings(1883);
    noHost.host = "";
    // 70000 is above 65535, the largest TCP port.
    MqttSettings badPort = Settings(70000);
    MqttSettings wildcard = Settings(1883);
    wildcard.topicPrefix = "home/#";
    MqttSettings unknownHost = Settings(1883);
    // ".invalid" is a reserved top-level domain, so the name never resolves.
    unknownHost.host = "no-such-host.invalid";
    const std::vector<Case> cases = {
        {off, "Not connected: MQTT publishing is off"},
        {noHost, "Not connected: no broker host is set"},
        {badPort, "Not connected: the port 70000 is not between 1 and 65535"},
        {wildcard, "Not connected: The topic prefix cannot hold \"#\": it is a wildcard in MQTT."},
        {unknownHost, "Not connected: the host name no-such-host.invalid could not be resolved"},
    };
    for (const auto& c : cases) {
        // The clock starts before construction, so the limit below covers construction, publishing
        // and destruction together.
        const auto start = std::chrono::steady_clock::now();
        {
            MqttPublisher publisher(c.settings, folder.Path());
            // Publishing while not connected is harmless.
            publisher.PublishLine(true);
            publisher.PublishCall(Call(1));
            // Waits for the exact failure text, since the checks can take a moment to finish.
            EXPECT_TRUE(WaitUntil([&] { return publisher.StateText() == c.text; })) << publisher.StateText();
            EXPECT_FALSE(publisher.Connected());
        }
        // Destruction never hangs, whatever the network thread is doing.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.text;
    }
}

}  // namespace
