#pragma once
#include <optional>

#include "app/integrations/mqtt/MqttPayload.h"
#include "app/main/calls/CallEvent.h"

namespace mqtt {

// The message a call event makes on P/call: "ring" at a ring, "dial" at an
// outgoing call's complete number, "end" at the end of a call, answered or
// missed (told apart by `answered`); nothing for the other events.
std::optional<CallEvent> CallMessageFor(const ::CallEvent& event);

// The handset's state a call event tells: off hook (true), on hook (false),
// or nothing.
std::optional<bool> LineStateFor(const ::CallEvent& event);

}  // namespace mqtt
