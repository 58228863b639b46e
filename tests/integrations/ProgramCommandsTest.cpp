// Home Assistant's commands as a user meets them: the real program with the
// unit emulator as COM1 and a real mosquitto broker; the commands are
// published by a client of the test's own and judged on the wire at the
// emulator, in blocklist.txt and in integrations.ini.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/integrations/mqtt/MqttCommands.h"
#include "app/integrations/mqtt/MqttPayload.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/integrations/MqttTestPublish.h"
#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using mqtttest::PublishOnce;
using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::WaitForFileText;

constexpr auto kStep = 30s;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The program in a folder of its own with the emulator as COM1, MQTT on the
// test's broker under `prefix`, plus `mqttLines` in [MQTT].
class ProgramWithBroker {
public:
    ProgramWithBroker(mqtttest::TestBroker& broker, const std::string& prefix, const std::string& mqttLines) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
        settings = "[MQTT]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(broker.Port()) +
                   "\r\nTopicPrefix=" + prefix + "\r\n" + mqttLines;
        folder.Write("integrations.ini", settings);
        unit.emplace(std::string(BR_PROGRAM_DIR) + "/unitsim", std::vector<std::string>{"--link", folder.File("COM1")},
                     folder.File("unitsim.txt"));
        EXPECT_TRUE(unit->ReadLine().has_value()) << unit->Stderr();
        for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i)
            std::this_thread::sleep_for(20ms);
        program.emplace(folder.Executable(), std::vector<std::string>{}, folder.File("stderr.txt"));
    }
    ~ProgramWithBroker() {
        if (program) {
            program->Signal(SIGTERM);
            program->Wait(20s);
        }
        testsupport::UnplugDevice(folder.File("COM1"));
    }

    std::string UnitLog() const { return ReadFile(folder.File("unitsim.txt")); }
    std::string Stderr() const { return ReadFile(folder.File("stderr.txt")); }
    std::string Diagnosis() const { return "program: " + Stderr() + "\nunit: " + UnitLog(); }
    bool Connected() const { return WaitForFileText(folder.File("unitsim.txt"), "ack to clock reply", kStep); }
    bool UnitLogHas(const std::string& text) const { return WaitForFileText(folder.File("unitsim.txt"), text, kStep); }
    bool StderrHas(const std::string& text) const { return WaitForFileText(folder.File("stderr.txt"), text, kStep); }

    testsupport::ProgramFolderCopy folder;
    std::string settings;
    std::optional<ChildProcess> unit;
    std::optional<ChildProcess> program;
};

TEST(ProgramCommands, EachCommandActsOnTheLineTheListOrTheSettingsAndBadOnesNeverReachTheUnit) {
    mqtttest::TestBroker broker;
    broker.Start();
    const mqtt::CommandTopics topics("phone1");
    // Left on the broker before the program starts: never acted on.
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.dial, "0999", true));
    mqtttest::TestSubscriber subscriber(broker.Port(), {"phone1/#", "homeassistant/#"});
    ASSERT_TRUE(subscriber.WaitReady());

    ProgramWithBroker run(broker, "phone1", "Commands=1\r\n");
    ASSERT_TRUE(run.Connected()) << run.Diagnosis();
    // The switch's state goes out once the command topics are subscribed.
    ASSERT_TRUE(subscriber.WaitFor(topics.blockingState, "ON", kStep)) << run.Diagnosis();
    for (const mqtt::Message& m : mqtt::CommandDiscoveryMessages("phone1"))
        EXPECT_TRUE(subscriber.WaitFor(m.topic, m.payload)) << m.topic;

    // While a call rings the program does not dial.
    run.unit->Write("ring 07700900999\n");
    ASSERT_TRUE(WaitForFileText(run.folder.File("calls.log"), "\tIN\t07700900999\t", kStep)) << run.Diagnosis();
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.dial, "0111"));
    EXPECT_TRUE(run.StderrHas("MQTT command Dial 0111 refused: a call rings or the line is in use")) << run.Diagnosis();

    // Texts that are no number to dial are refused, each reported once.
    const std::vector<std::string> bad = {"12a", "+441632960444", std::string(50, '1'), "0163 296", ""};
    for (int round = 0; round < 2; ++round)
        for (const std::string& text : bad) ASSERT_TRUE(PublishOnce(broker.Port(), topics.dial, text));
    for (const std::string& text : bad)
        EXPECT_TRUE(run.StderrHas("MQTT command Dial: " + mqtt::ShownPayload(text) + " refused")) << text;

    run.unit->Write("offhook\nonhook\n");
    ASSERT_TRUE(subscriber.WaitFor("phone1/line", "on_hook", kStep)) << run.Diagnosis();
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.blockLastCaller, "PRESS"));
    EXPECT_TRUE(WaitForFileText(run.folder.File("blocklist.txt"), "07700900999", kStep)) << run.Diagnosis();
    EXPECT_NE(ReadFile(run.folder.File("blocklist.txt")).find("blocked from Home Assistant"), std::string::npos);

    // The line is free again: the dial goes out, and the hang-up after it.
    // The program dials once its check each second has found the unit
    // answering; until then a dial is refused, and sent again here.
    bool dialled = false;
    for (int i = 0; i < 30 && !dialled; ++i) {
        ASSERT_TRUE(PublishOnce(broker.Port(), topics.dial, "01632960444"));
        dialled = WaitForFileText(run.folder.File("unitsim.txt"), "dial 01632960444", 1s);
    }
    EXPECT_TRUE(dialled) << run.Diagnosis();
    const std::size_t beforeHangup = run.UnitLog().size();
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.hangup, "PRESS"));
    EXPECT_TRUE(mqtttest::WaitUntil(
        [&] { return run.UnitLog().find("hang up", beforeHangup) != std::string::npos; }, kStep))
        << run.Diagnosis();

    ASSERT_TRUE(PublishOnce(broker.Port(), topics.blocking, "OFF"));
    EXPECT_TRUE(WaitForFileText(run.folder.File("integrations.ini"), "[Blocking]\r\nEnabled=0\r\n", kStep))
        << run.Diagnosis();
    EXPECT_TRUE(subscriber.WaitFor(topics.blockingState, "OFF", kStep)) << run.Diagnosis();

    run.program->Signal(SIGTERM);
    EXPECT_EQ(run.program->Wait(20s), 0) << run.Diagnosis();
    run.program.reset();
    const std::string unitLog = run.UnitLog();
    for (const char* never : {"dial 0999", "dial 0111", "dial 12", "dial +", "dial 1111", "dial 0163 "})
        EXPECT_EQ(unitLog.find(never), std::string::npos) << never << "\n" << unitLog;
    const std::string err = run.Stderr();
    EXPECT_EQ(Occurrences(err, "MQTT command Dial: \"12a\" refused"), 1u) << err;
}

TEST(ProgramCommands, WithoutCommandsSwitchedOnNothingIsAnnouncedOrObeyed) {
    mqtttest::TestBroker broker;
    broker.Start();
    const mqtt::CommandTopics topics("phone2");
    mqtttest::TestSubscriber subscriber(broker.Port(), {"phone2/#", "homeassistant/#"});
    ASSERT_TRUE(subscriber.WaitReady());

    ProgramWithBroker run(broker, "phone2", "");
    ASSERT_TRUE(run.Connected()) << run.Diagnosis();
    ASSERT_TRUE(subscriber.WaitFor("phone2/line", "on_hook", kStep)) << run.Diagnosis();
    run.unit->Write("ring 07700900888\n");
    ASSERT_TRUE(WaitForFileText(run.folder.File("calls.log"), "\tIN\t07700900888\t", kStep)) << run.Diagnosis();
    run.unit->Write("offhook\nonhook\n");
    ASSERT_TRUE(subscriber.WaitFor("phone2/line", "on_hook", kStep)) << run.Diagnosis();

    ASSERT_TRUE(PublishOnce(broker.Port(), topics.dial, "0123"));
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.hangup, "PRESS"));
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.blockLastCaller, "PRESS"));
    ASSERT_TRUE(PublishOnce(broker.Port(), topics.blocking, "OFF"));
    // A command would act within this time: the program answers the clock
    // and the calls well inside it.
    std::this_thread::sleep_for(2s);
    run.program->Signal(SIGTERM);
    EXPECT_EQ(run.program->Wait(20s), 0) << run.Diagnosis();
    run.program.reset();

    EXPECT_EQ(run.UnitLog().find("dial 0123"), std::string::npos) << run.Diagnosis();
    EXPECT_EQ(run.UnitLog().find("hang up"), std::string::npos) << run.Diagnosis();
    EXPECT_FALSE(std::filesystem::exists(run.folder.File("blocklist.txt")));
    EXPECT_EQ(ReadFile(run.folder.File("integrations.ini")), run.settings);
    EXPECT_EQ(run.Stderr().find("MQTT command"), std::string::npos) << run.Stderr();
    // The other entities are announced; the command entities are not.
    EXPECT_TRUE(subscriber.WaitFor(mqtt::DiscoveryMessages("phone2").front().topic,
                                   mqtt::DiscoveryMessages("phone2").front().payload));
    for (const mqtttest::Received& m : subscriber.Messages()) {
        EXPECT_FALSE(m.topic == topics.blockingState && !m.payload.empty()) << m.topic;
        for (const std::string& config : mqtt::CommandConfigTopics("phone2"))
            EXPECT_FALSE(m.topic == config && !m.payload.empty()) << m.topic;
    }
}

}  // namespace
