/*
 * Carries out MQTT remote commands through the hook functions it was handed, and reports what
 * cannot be done. Heard keeps the number of the last call that rang, for BlockLastCaller. Run
 * reports a reading that carries no command, or passes the command to Carry. It turns an exception
 * thrown by a hook into a report naming the entity. Report writes each distinct line once, and
 * forgets them all after 100 distinct lines.
 */
#include "app/main/startup/MqttCommandRunner.h"

#include <exception>
#include <utility>

#include "app/blocking/NumberDigits.h"

namespace {

// Distinct lines remembered before the memory starts again.
constexpr std::size_t kMaxReported = 100;

// The entity's name, as Home Assistant shows it.
const char* EntityName(mqtt::RemoteCommand::Kind kind) {
    using Kind = mqtt::RemoteCommand::Kind;
    // Each kind has its own name; the empty string only covers values outside the enum.
    switch (kind) {
        case Kind::Hangup: return "Hang up";
        case Kind::Dial: return "Dial";
        case Kind::BlockLastCaller: return "Block last caller";
        case Kind::SetBlocking: return "Call blocking";
    }
    return "";
}

}  // namespace

MqttCommandRunner::MqttCommandRunner(RemoteCommandHooks hooks) : hooks_(std::move(hooks)) {}

void MqttCommandRunner::Heard(const CallEvent& event) {
    // A refused call is on the lists already: the caller to block is the
    // last one whose call rang.
    if (event.kind == CallEvent::Kind::Ring) lastCaller_ = event.number;
}

void MqttCommandRunner::Run(const mqtt::CommandReading& reading) {
    if (!reading.command) {
        Report("MQTT command " + reading.refusal);
        return;
    }
    // Any exception from a hook, such as a failed block-list write or an integrations.ini write,
    // becomes one report line instead of leaving Run.
    try {
        Carry(*reading.command);
    } catch (const std::exception& e) {
        Report(std::string("MQTT command ") + EntityName(reading.command->kind) + ": " + e.what());
    }
}

void MqttCommandRunner::Carry(const mqtt::RemoteCommand& command) {
    using Kind = mqtt::RemoteCommand::Kind;
    switch (command.kind) {
        case Kind::Hangup:
            if (hooks_.hangup) hooks_.hangup();
            break;
        case Kind::Dial: {
            // A missing lineFree hook counts as a busy line, so Dial is refused rather than tried
            // blind.
            if (!hooks_.lineFree || !hooks_.lineFree()) {
                Report("MQTT command Dial " + command.digits + " refused: a call rings or the line is in use");
                break;
            }
            std::optional<std::string> refused =
                hooks_.dial ? hooks_.dial(command.digits) : std::optional<std::string>("no dialler");
            if (refused) Report("MQTT command Dial " + command.digits + " refused: " + *refused);
            break;
        }
        case Kind::BlockLastCaller:
            // Withheld and unavailable calls carry no number to block.
            if (!DigitsOfNumber(lastCaller_)) {
                Report("MQTT command Block last caller refused: " +
                       std::string(lastCaller_.empty() ? "no call has come in since the start"
                                                       : "the last incoming call has no number"));
                break;
            }
            if (hooks_.block) hooks_.block(lastCaller_, kBlockLabel);
            break;
        case Kind::SetBlocking:
            if (hooks_.setBlocking) hooks_.setBlocking(command.on);
            break;
    }
}

void MqttCommandRunner::Report(const std::string& line) {
    // The memory is emptied when it already holds 100 lines, so the 101st distinct line clears it
    // and earlier lines may be written again.
    if (reported_.size() >= kMaxReported) reported_.clear();
    // insert returns false in second for a line already written, so a repeated bad message stays
    // silent.
    if (!reported_.insert(line).second) return;
    if (hooks_.report) hooks_.report(line);
}
