/*
 * Checks how the command runner turns each remote command into one call on a set of recording
 * hooks, and when it reports instead. The Fake supplies the hooks, and its fields steer their
 * answers: whether the line is free, what a dial refuses, and whether blocking throws. The runner
 * learns the last caller only through Heard, so the tests feed call events before the commands
 * that need one. Each test then compares, in order, the actions done and the lines reported.
 */
#include "app/main/startup/MqttCommandRunner.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using mqtt::RemoteCommand;
using Kind = RemoteCommand::Kind;

// Records what the runner asks of the line and the lists.
struct Fake {
    // Read by the first hook. When false, the runner must refuse a dial without calling the dial
    // hook.
    bool lineFree = true;
    // Returned by the dial hook after it has recorded the dial. A value means the dial went out
    // but was refused, and the runner reports that text.
    std::optional<std::string> dialRefusal;
    // Makes the block hook throw before it records anything, so a failed block leaves done empty.
    bool blockThrows = false;
    std::vector<std::string> done;
    std::vector<std::string> reports;

    // The six hooks are given by position: line-free query, hang up, dial, block, set blocking,
    // report.
    RemoteCommandHooks Hooks() {
        return {
            [this] { return lineFree; },
            [this] { done.push_back("hangup"); },
            [this](const std::string& digits) {
                done.push_back("dial " + digits);
                return dialRefusal;
            },
            [this](const std::string& number, const std::string& label) {
                if (blockThrows) throw std::runtime_error("Unable to write to blocklist.txt");
                done.push_back("block " + number + " " + label);
            },
            [this](bool on) { done.push_back(on ? "blocking on" : "blocking off"); },
            [this](const std::string& line) { reports.push_back(line); },
        };
    }
};

// Wraps a command as a reading that was accepted, so its refusal text is empty.
mqtt::CommandReading Read(RemoteCommand command) { return {std::move(command), {}}; }

// Only kind and number are set, which is all the runner needs to track the last caller.
CallEvent Event(CallEvent::Kind kind, const std::string& number) {
    CallEvent event;
    event.kind = kind;
    event.number = number;
    return event;
}

// The Ring heard first makes 07700900999 the last caller, so BlockLastCaller blocks it under the
// runner's own label. SetBlocking follows its flag: false gives "blocking off" and true gives
// "blocking on".
TEST(MqttCommandRunner, EachCommandIsOneAction) {
    Fake fake;
    MqttCommandRunner runner(fake.Hooks());
    runner.Heard(Event(CallEvent::Kind::Ring, "07700900999"));
    runner.Run(Read({Kind::Hangup, "", false}));
    runner.Run(Read({Kind::Dial, "01632960444", false}));
    runner.Run(Read({Kind::BlockLastCaller, "", false}));
    runner.Run(Read({Kind::SetBlocking, "", false}));
    runner.Run(Read({Kind::SetBlocking, "", true}));
    EXPECT_EQ(fake.done, (std::vector<std::string>{"hangup", "dial 01632960444",
                                                   "block 07700900999 blocked from Home Assistant", "blocking off",
                                                   "blocking on"}));
    EXPECT_TRUE(fake.reports.empty());
}

// Two refusals. A busy line stops the dial before the hook is called, so done stays empty. A free
// line whose dial hook refuses still records "dial 123", and the hook's text is reported.
TEST(MqttCommandRunner, ADialWhileTheLineIsBusyOrRefusedIsReportedNotSent) {
    Fake fake;
    fake.lineFree = false;
    MqttCommandRunner runner(fake.Hooks());
    runner.Run(Read({Kind::Dial, "123", false}));
    EXPECT_TRUE(fake.done.empty());
    fake.lineFree = true;
    fake.dialRefusal = "the unit is not connected";
    runner.Run(Read({Kind::Dial, "123", false}));
    EXPECT_EQ(fake.done, std::vector<std::string>{"dial 123"});
    EXPECT_EQ(fake.reports, (std::vector<std::string>{
                                "MQTT command Dial 123 refused: a call rings or the line is in use",
                                "MQTT command Dial 123 refused: the unit is not connected"}));
}

TEST(MqttCommandRunner, TheLastCallerIsTheLastCallThatRangWithANumber) {
    Fake fake;
    MqttCommandRunner runner(fake.Hooks());
    // No call has been heard yet, so this block is refused with "no call has come in since the
    // start".
    runner.Run(Read({Kind::BlockLastCaller, "", false}));
    // A refused call is on the lists already; outgoing calls are no callers.
    runner.Heard(Event(CallEvent::Kind::Ring, "01632960111"));
    // Blocked and Dialled events do not replace the last caller, so the block that follows still
    // uses 01632960111.
    runner.Heard(Event(CallEvent::Kind::Blocked, "01632960222"));
    runner.Heard(Event(CallEvent::Kind::Dialled, "01632960333"));
    runner.Run(Read({Kind::BlockLastCaller, "", false}));
    // A Ring whose number is "Number Withheld" counts as a call with no number, so the next block
    // is refused rather than sent.
    runner.Heard(Event(CallEvent::Kind::Ring, "Number Withheld"));
    runner.Run(Read({Kind::BlockLastCaller, "", false}));
    EXPECT_EQ(fake.done, std::vector<std::string>{"block 01632960111 blocked from Home Assistant"});
    EXPECT_EQ(fake.reports,
              (std::vector<std::string>{"MQTT command Block last caller refused: no call has come in since the start",
                                        "MQTT command Block last caller refused: the last incoming call has no number"}));
}

TEST(MqttCommandRunner, RefusalsAndFailuresAreReportedOnceEach) {
    Fake fake;
    fake.blockThrows = true;
    MqttCommandRunner runner(fake.Hooks());
    runner.Heard(Event(CallEvent::Kind::Ring, "0123"));
    // Three rounds of the same refused reading and the same failing block give one report each. A
    // repeated identical report is held back.
    for (int i = 0; i < 3; ++i) {
        runner.Run({std::nullopt, "Dial: \"12a\" refused: digits only"});
        runner.Run(Read({Kind::BlockLastCaller, "", false}));
    }
    // Different refusal text is reported again, even though it comes from the same kind of
    // command.
    runner.Run({std::nullopt, "Dial: \"12b\" refused: digits only"});
    EXPECT_EQ(fake.reports, (std::vector<std::string>{
                                "MQTT command Dial: \"12a\" refused: digits only",
                                "MQTT command Block last caller: Unable to write to blocklist.txt",
                                "MQTT command Dial: \"12b\" refused: digits only"}));
    EXPECT_TRUE(fake.done.empty());
}

}  // namespace
