// The publisher when its settings change or cannot be used, against a real
// mosquitto broker on a loopback port.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/integrations/mqtt/MqttPublisher.h"
#include "app/integrations/mqtt/TopicPrefix.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using mqtt::CallEvent;
using mqtt::MqttPublisher;
using mqtt::MqttSettings;
using mqtttest::TestBroker;
using mqtttest::TestSubscriber;
using mqtttest::WaitUntil;
using testsupport::TempFolder;

// Builds settings for the loopback broker with the prefix given; any other field keeps its
// MqttSettings default.
MqttSettings Settings(int port, const std::string& prefix) {
    MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.topicPrefix = prefix;
    return settings;
}

// Every call gets the same one-minute duration, so a ring and an end with the same i differ only
// in their event type.
CallEvent Call(int i, const std::string& eventType) {
    return {eventType, "IN", "0163296" + std::to_string(1000 + i), "Caller " + std::to_string(i), "Company",
            "03/02/2024", "14:05:09", "00:01:00"};
}

// The retained messages the broker holds under the filters, by topic.
std::map<std::string, std::string> Retained(int port, const std::vector<std::string>& filters) {
    TestSubscriber subscriber(port, filters);
    // When there is no subscription, the map returned has an empty topic, which no expected map
    // contains, so a WaitUntil comparing against it keeps waiting instead of matching.
    if (!subscriber.WaitReady() || !subscriber.Flush()) return {{"", "no subscription"}};
    std::map<std::string, std::string> retained;
    for (const auto& m : subscriber.Messages()) {
        // A later retained message on the same topic replaces the earlier one.
        if (m.retained) retained[m.topic] = m.payload;
    }
    return retained;
}

TEST(MqttSettingsChange, CallsQueuedWhileTheSettingsFailArriveOnceTheyAreMended) {
    TestBroker broker("phone", "s3cret-Pw");
    broker.Start();
    // This broker is never started, so nothing listens on its port.
    TestBroker nowhere;  // a free port where nothing listens
    MqttSettings good = Settings(broker.Port(), "mend/line");
    good.username = "phone";
    good.password = "s3cret-Pw";

    struct Case {
        std::string what;
        std::function<void(MqttSettings&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"password", [](MqttSettings& s) { s.password = "wrong-Pw"; }},
        {"user", [](MqttSettings& s) { s.username = "nobody"; }},
        {"port", [&](MqttSettings& s) { s.port = nowhere.Port(); }},
        {"host", [](MqttSettings& s) { s.host = "no-such-host.invalid"; }},
        {"prefix", [](MqttSettings& s) { s.topicPrefix = "mend/#"; }},
    };
    // The subscriber logs in with the broker's credentials and is ready before any case runs, so
    // it is listening when each case's calls are sent.
    TestSubscriber subscriber(broker.Port(), {"mend/line/call"}, "", "phone", "s3cret-Pw");
    ASSERT_TRUE(subscriber.WaitReady());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each case copies the working settings and breaks exactly one field of the copy.
        MqttSettings broken = good;
        cases[i].breakIt(broken);
        // A new folder for each case means no pending file carries over from an earlier case.
        const TempFolder folder;
        MqttPublisher publisher(broken, folder.Path());
        const std::string connecting = "Not connected: connecting to " + broken.host + ":" + std::to_string(broken.port);
        // Waits until the state has left "connecting", so the calls below are published after the
        // failure has been reached.
        ASSERT_TRUE(WaitUntil([&] { return publisher.StateText() != connecting; })) << publisher.StateText();
        EXPECT_FALSE(publisher.Connected()) << publisher.StateText();

        const CallEvent ring = Call(static_cast<int>(i), "ring");
        const CallEvent end = Call(static_cast<int>(i), "end");
        publisher.PublishCall(ring);
        publisher.PublishCall(end);
        // Applying the working settings to the same publisher must deliver both calls that were
        // queued while it could not connect.
        publisher.Apply(good);
        EXPECT_TRUE(subscriber.WaitFor("mend/line/call", mqtt::CallJson(end))) << publisher.StateText();
        EXPECT_TRUE(subscriber.WaitFor("mend/line/call", mqtt::CallJson(ring))) << publisher.StateText();
        // Once delivery has happened, the state shows the working broker with no failure left.
        EXPECT_EQ(publisher.StateText(), "Connected to 127.0.0.1:" + std::to_string(broker.Port()));
    }
}

TEST(MqttSettingsChange, RetainedMessagesTheNewSettingsDoNotPublishAreRemoved) {
    TestBroker broker;
    broker.Start();
    TestBroker other;
    other.Start();

    struct Case {
        std::string what;
        std::function<void(MqttSettings&)> change;
        // configsStay and stateStays say which part of the old retained messages should still be
        // on the broker after the change.
        bool configsStay, stateStays;
    };
    const std::vector<Case> cases = {
        {"prefix changed", [](MqttSettings& s) { s.topicPrefix += "-new"; }, false, false},
        {"discovery off", [](MqttSettings& s) { s.discovery = false; }, false, true},
        {"MQTT off", [](MqttSettings& s) { s.enabled = false; }, false, false},
        {"another broker", [&](MqttSettings& s) { s.port = other.Port(); }, false, false},
        {"password changed", [](MqttSettings& s) { s.password = "new"; }, true, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Each case has its own prefix, so retained messages left by an earlier case never match
        // this case's filters.
        const std::string prefix = "home/line" + std::to_string(i);
        // The node id is part of this prefix's discovery topics, so the second filter covers
        // exactly those.
        const std::string node = mqtt::NodeId(prefix);
        const MqttSettings before = Settings(broker.Port(), prefix);
        const TempFolder folder;
        MqttPublisher publisher(before, folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
        const CallEvent ring = Call(1, "ring");
        publisher.PublishCall(ring);

        // What the old settings left on the broker: the discovery
        // configurations and the retained state.
        std::map<std::string, std::string> configs, state = {{prefix + "/status", "online"},
                                                             {prefix + "/line", "on_hook"},
                                                             {prefix + "/last_call", mqtt::CallJson(ring)}};
        for (const auto& m : mqtt::DiscoveryMessages(prefix)) configs[m.topic] = m.payload;
        std::map<std::string, std::string> all = configs;
        all.insert(state.begin(), state.end());
        const std::vector<std::string> filters = {prefix + "/#", "homeassistant/+/" + node + "/#"};
        // Waits until the broker holds exactly the configurations plus the state, before anything
        // changes.
        ASSERT_TRUE(WaitUntil([&] { return Retained(broker.Port(), filters) == all; }));

        MqttSettings after = before;
        c.change(after);
        publisher.Apply(after);
        // Connected again: the old connection's goodbye is over.
        if (after.enabled) {
            // With publishing turned off there is no new connection to wait for, so the wait is
            // skipped.
            ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
        }
        std::map<std::string, std::string> expected;
        if (c.configsStay) expected.insert(configs.begin(), configs.end());
        if (c.stateStays) expected.insert(state.begin(), state.end());
        // expected can be empty, as when the prefix is changed, so the check also requires that
        // nothing is left under the old topics.
        EXPECT_TRUE(WaitUntil([&] { return Retained(broker.Port(), filters) == expected; }))
            << Retained(broker.Port(), filters).size() << " retained; " << publisher.StateText();
        // Skipped when publishing is off and for the password case. For "another broker",
        // after.port points at the other broker, so its status is what gets checked.
        if (after.enabled && after.password.empty()) {
            // The new settings publish their own.
            const int port = after.port;
            EXPECT_TRUE(WaitUntil([&] {
                return Retained(port, {after.topicPrefix + "/status"}) ==
                       std::map<std::string, std::string>{{after.topicPrefix + "/status", "online"}};
            })) << publisher.StateText();
        }
    }
}

TEST(MqttSettingsChange, APrefixTheBrokerCannotUseIsRefusedWithItsReason) {
    TestBroker broker;
    broker.Start();
    TestSubscriber everything(broker.Port(), {"#"});
    ASSERT_TRUE(everything.WaitReady());

    // Each of these prefixes must get a text from PrefixProblem, which is asserted below.
    const std::vector<std::string> prefixes = {"line\t1", "home/+", "line\x81", "/home", "home/", "$SYS/phone",
                                               "home//line"};
    // The folders are declared before the publishers, so the publishers are destroyed first.
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<std::unique_ptr<MqttPublisher>> publishers;
    for (const auto& prefix : prefixes) {
        folders.push_back(std::make_unique<TempFolder>());
        publishers.push_back(std::make_unique<MqttPublisher>(Settings(broker.Port(), prefix), folders.back()->Path()));
        // A ring is published to each publisher, so anything that reached the broker would show up
        // in the subscription to "#".
        publishers.back()->PublishCall(Call(1, "ring"));
    }
    // A publisher that connected anyway would do so well within this time.
    EXPECT_FALSE(WaitUntil(
        [&] {
            for (const auto& p : publishers) {
                if (p->Connected()) return true;
            }
            return false;
        },
        1500ms));
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        SCOPED_TRACE(prefixes[i]);
        const auto problem = mqtt::PrefixProblem(prefixes[i]);
        ASSERT_TRUE(problem.has_value());
        // The state holds PrefixProblem's text unchanged after the "Not connected: " lead.
        EXPECT_EQ(publishers[i]->StateText(), "Not connected: " + *problem);
    }
    ASSERT_TRUE(everything.Flush());
    // front() is only evaluated when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(everything.Messages().empty()) << everything.Messages().front().topic;
}

TEST(MqttSettingsChange, PublishingThatFailsIsShownInsteadOfConnectedAndWrittenOnce) {
    struct Case {
        std::string what;
        std::string config;  // for the broker
        std::string failingTopic;
    };
    const TempFolder files;
    // The ACL allows read and write under homeassistant/# but only reading under denied/#, so
    // publishing under "denied/line" is refused while discovery goes through.
    const std::string acl = files.Write("acl", "topic readwrite homeassistant/#\ntopic read denied/#\n");
    const std::vector<Case> cases = {
        // The broker takes the messages and answers that they are not allowed.
        {"not allowed", "acl_file " + acl, "denied/line/line"},
        // libmosquitto refuses a message larger than the broker takes.
        {"too large", "max_packet_size 200", "homeassistant/sensor/denied_line/last_caller/config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestBroker broker;
        broker.Configure(c.config);
        broker.Start();
        const TempFolder folder;
        // stderr is captured so the number of times the failure is written can be counted.
        testing::internal::CaptureStderr();
        std::string state;
        {
            MqttPublisher publisher(Settings(broker.Port(), "denied/line"), folder.Path());
            const std::string failing = "Publishing to 127.0.0.1:" + std::to_string(broker.Port()) + " fails: ";
            EXPECT_TRUE(WaitUntil([&] { return publisher.StateText().rfind(failing, 0) == 0; }));
            // The same failure again is not written again.
            for (int i = 0; i < 3; ++i) publisher.PublishLine(i % 2 == 0);
            // Gives the publisher time to attempt those publishes before the state is read.
            std::this_thread::sleep_for(300ms);
            state = publisher.StateText();
        }
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.find("Connected"), std::string::npos) << state;
        const std::string line = "BrisaRinglore: MQTT: could not publish to " + c.failingTopic + ": ";
        const auto first = written.find(line);
        EXPECT_NE(first, std::string::npos) << written;
        // Searching again after the first match must find nothing, so the line was written exactly
        // once.
        EXPECT_EQ(written.find(line, first + 1), std::string::npos) << written;
    }
}

}  // namespace
