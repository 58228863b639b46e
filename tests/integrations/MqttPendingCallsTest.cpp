// The calls' ends the broker did not confirm before the program ended, kept
// in the program folder and sent at the next start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/files/FileIo.h"
#include "app/integrations/mqtt/MqttPublisher.h"
#include "app/integrations/mqtt/PendingCalls.h"
#include "tests/integrations/MqttFakeBroker.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/support/Files.h"

namespace {

using mqtt::CallEvent;
using mqtt::MarkReplayed;
using mqtt::MqttPublisher;
using mqtt::MqttSettings;
using mqtttest::FakeBroker;
using mqtttest::Received;
using mqtttest::TestBroker;
using mqtttest::TestSubscriber;
using mqtttest::WaitUntil;
using testsupport::TempFolder;

// The prefix both publishers of the first test share, so the ends replayed by the second run
// arrive on the topic the subscriber listens to.
const std::string kPrefix = "home/phone";

// Builds settings for a broker on the loopback address; any field not set here keeps its
// MqttSettings default.
MqttSettings Settings(int port) {
    MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.topicPrefix = kPrefix;
    return settings;
}

// The number and name follow i; for example, i = 1 gives "01632961001" and "Caller 1". Only an
// "end" gets a non-zero duration, so the ring and end of one caller give different JSON.
CallEvent Call(int i, const std::string& eventType) {
    return {eventType, "IN", "0163296" + std::to_string(1000 + i), "Caller " + std::to_string(i), "Company",
            "03/02/2024", "14:05:09", eventType == "end" ? "00:02:10" : "00:00:00"};
}

TEST(MqttPendingCalls, EndsTheBrokerNeverConfirmedAreSentAtTheNextStartAndRingsAreNot) {
    const TempFolder folder;
    const std::string path = folder.File("mqtt-pending.jsonl");
    const CallEvent end0 = Call(0, "end"), ring1 = Call(1, "ring"), end1 = Call(1, "end");
    {
        // This broker accepts the connection but never confirms a message, so every call below is
        // still unconfirmed when the publisher is destroyed at the end of the block.
        FakeBroker stalled(FakeBroker::Behaviour::NeverConfirms);
        MqttPublisher publisher(Settings(stalled.Port()), folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return publisher.Connected(); })) << publisher.StateText();
        publisher.PublishLine(true);
        publisher.PublishCall(end0);
        publisher.PublishCall(ring1);
        publisher.PublishCall(end1);
        publisher.PublishLine(false);
    }
    struct stat status {};
    // stat returning 0 shows that the destroyed publisher left the file in the folder.
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);  // callers' names and numbers
    // Of the five messages, only end0 and end1 are kept, in the order they were sent, and each is
    // marked as replayed; the line states and ring1 are dropped.
    EXPECT_EQ(testsupport::ReadFile(path),
              MarkReplayed(mqtt::CallJson(end0)) + "\n" + MarkReplayed(mqtt::CallJson(end1)) + "\n");

    // The subscriber is ready before the second publisher exists, so no replayed message can go
    // out before it listens.
    TestBroker broker;
    broker.Start();
    TestSubscriber subscriber(broker.Port(), {kPrefix + "/call"});
    ASSERT_TRUE(subscriber.WaitReady());
    {
        // Using the same folder lets this publisher find the file that the first run left.
        MqttPublisher publisher(Settings(broker.Port()), folder.Path());
        const CallEvent ring2 = Call(2, "ring");
        publisher.PublishCall(ring2);
        // Waiting for ring2 is enough: the list below then also checks that the two replayed ends
        // came before it.
        ASSERT_TRUE(subscriber.WaitFor(kPrefix + "/call", mqtt::CallJson(ring2))) << publisher.StateText();
        // Oldest first, before the calls of this run.
        EXPECT_EQ(subscriber.Messages(), (std::vector<Received>{
                                             {kPrefix + "/call", MarkReplayed(mqtt::CallJson(end0)), false},
                                             {kPrefix + "/call", MarkReplayed(mqtt::CallJson(end1)), false},
                                             {kPrefix + "/call", mqtt::CallJson(ring2), false},
                                         }));
    }
    // Confirmed, so nothing is left to send.
    EXPECT_FALSE(PathExists(path));
}

TEST(MqttPendingCalls, FileKeepsWholeMessagesOnly) {
    const TempFolder folder;
    const std::string path = mqtt::PendingCallsPath(folder.Path());
    EXPECT_EQ(path, folder.File("mqtt-pending.jsonl"));
    // A missing file loads as an empty list, not as an error.
    EXPECT_TRUE(mqtt::LoadPendingCalls(path).empty());

    mqtt::SavePendingCalls(path, {R"({"a":1})", R"({"b":2})"});
    EXPECT_EQ(mqtt::LoadPendingCalls(path), (std::vector<std::string>{R"({"a":1})", R"({"b":2})"}));
    // A line cut short by a full disk or a hand edit is left out.
    testsupport::WriteFile(path, "{\"a\":1}\n\n{\"b\":\nnot json\n{\"c\":3}");
    // The five lines traced: "{"a":1}" is kept, the empty line, the cut "{"b":" and "not json" are
    // dropped, and "{"c":3}" is kept even though no newline follows it.
    EXPECT_EQ(mqtt::LoadPendingCalls(path), (std::vector<std::string>{R"({"a":1})", R"({"c":3})"}));
    // Saving an empty list removes the file instead of leaving it empty.
    mqtt::SavePendingCalls(path, {});
    EXPECT_FALSE(PathExists(path));

    // The flag is added inside the closing brace of the object.
    EXPECT_EQ(MarkReplayed(R"({"event_type":"end"})"), R"({"event_type":"end","replayed":true})");
    // Marking twice gives the same text, so a message replayed again still has only one flag.
    EXPECT_EQ(MarkReplayed(R"({"event_type":"end","replayed":true})"), R"({"event_type":"end","replayed":true})");
}

}  // namespace
