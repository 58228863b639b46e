/*
 * Turns the program's call events into MQTT's call messages and line states, judged by the event's
 * kind alone; kinds a function does not map give nullopt.
 */
#include "app/main/startup/MqttCallWords.h"

namespace mqtt {

namespace {

const char* EventWord(::CallEvent::Kind kind) {
    switch (kind) {
        case ::CallEvent::Kind::Ring: return "ring";
        case ::CallEvent::Kind::Blocked: return "blocked";
        case ::CallEvent::Kind::Dialled: return "dial";
        case ::CallEvent::Kind::Ended:
        // Ended and Missed both make "end"; the answered flag copied below tells them apart.
        case ::CallEvent::Kind::Missed: return "end";
        // Every other kind gives no call message, including OffHook and OnHook, which LineStateFor
        // handles instead.
        default: return nullptr;
    }
}

}  // namespace

std::optional<CallEvent> CallMessageFor(const ::CallEvent& event) {
    const char* word = EventWord(event.kind);
    if (word == nullptr) return std::nullopt;
    // The row's cells are read by the LIVE_ column indexes, one per message field.
    const auto& row = event.cells;
    CallEvent call;
    call.eventType = word;
    call.direction = row[LIVE_CALL];
    call.number = row[LIVE_NUMBER];
    call.name = row[LIVE_NAME];
    call.company = row[LIVE_COMPANY];
    call.date = row[LIVE_DATE];
    call.time = row[LIVE_TIME];
    call.duration = row[LIVE_DURATION];
    call.answered = event.answered;
    return call;
}

std::optional<bool> LineStateFor(const ::CallEvent& event) {
    if (event.kind == ::CallEvent::Kind::OffHook) return true;
    if (event.kind == ::CallEvent::Kind::OnHook) return false;
    return std::nullopt;
}

}  // namespace mqtt
