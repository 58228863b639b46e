#pragma once
// Carries out the remote commands that come over MQTT, one action each, on
// the user-interface thread: hang up, dial, put the last caller on the block
// list, switch call blocking. What cannot be done (a refused message, a dial
// while a call rings or the line is in use, no caller to block, a failed
// write) is written as one line to standard error, each distinct line once,
// so that a client that repeats a bad message does not flood it.
//
// No control and no files of its own: the line and the lists come in as
// functions, so the program hands in the control and a test a recording fake.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/integrations/mqtt/MqttCommands.h"
#include "app/main/calls/CallEvent.h"

struct RemoteCommandHooks {
    // Neither ringing nor in use: the program may dial.
    std::function<bool()> lineFree;
    // The control's Hangup.
    std::function<void()> hangup;
    // Dials the digits: nothing when the dial went out, else why not.
    std::function<std::optional<std::string>(const std::string& digits)> dial;
    // Adds the number to the block list with the label; throws what the
    // write throws.
    std::function<void(const std::string& number, const std::string& label)> block;
    // Writes call blocking's switch and applies it.
    std::function<void(bool on)> setBlocking;
    // One line for standard error (without the program's name).
    std::function<void(const std::string& line)> report;
};

class MqttCommandRunner {
public:
    static constexpr const char* kBlockLabel = "blocked from Home Assistant";

    explicit MqttCommandRunner(RemoteCommandHooks hooks);

    // Follows the calls for the last incoming number; hand it every event
    // of the publisher.
    void Heard(const CallEvent& event);

    // Carries out one message of a command topic.
    void Run(const mqtt::CommandReading& reading);

    // The number of the last incoming call that rang; empty before one.
    const std::string& LastCaller() const { return lastCaller_; }

private:
    void Carry(const mqtt::RemoteCommand& command);
    void Report(const std::string& line);

    RemoteCommandHooks hooks_;
    std::string lastCaller_;
    std::set<std::string> reported_;
};
