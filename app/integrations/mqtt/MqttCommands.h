#pragma once
// The remote commands a home-automation system sends on the command topics
// (CommandTopics): which action a message asks for, or why it is refused.
// Pure functions, no network; the publisher reads each message with them on
// its network thread and hands the result to the program.

#include <optional>
#include <string>
#include <string_view>

#include "app/integrations/mqtt/MqttPayload.h"

namespace mqtt {

struct RemoteCommand {
    enum class Kind {
        Hangup,           // the unit lets go of the line
        Dial,             // the unit dials `digits`
        BlockLastCaller,  // the last incoming number goes on the block list
        SetBlocking,      // call blocking switched on or off (`on`)
    };
    Kind kind = Kind::Hangup;
    std::string digits;  // Dial: 1 to kMaxDialDigits of 0-9
    bool on = false;     // SetBlocking

    bool operator==(const RemoteCommand&) const = default;
};

// One message on a command topic: the command, or a sentence that says why
// it is refused (for standard error; the payload is shown with every byte
// outside printable ASCII as \xNN, and cut after 60 bytes).
struct CommandReading {
    std::optional<RemoteCommand> command;
    std::string refusal;
};

// What the message on `topic` asks for; nothing when the topic is none of
// the command topics. Buttons take "PRESS", the switch "ON" or "OFF", the
// dial only digits 0-9, at least one and at most kMaxDialDigits, with
// nothing around them.
std::optional<CommandReading> ReadCommand(const CommandTopics& topics, std::string_view topic,
                                          std::string_view payload);

// The payload as it is shown in a refusal.
std::string ShownPayload(std::string_view payload);

}  // namespace mqtt
