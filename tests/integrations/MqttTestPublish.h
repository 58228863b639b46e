#pragma once
// One message published to a broker on a loopback port, as another client
// (a home-automation system, say) sends it, for the command tests.
#include <string>

namespace mqtttest {

// Connects, publishes with QoS 1, waits until the broker confirmed it and
// disconnects; false when that did not happen within 10 s.
bool PublishOnce(int port, const std::string& topic, const std::string& payload, bool retain = false);

}  // namespace mqtttest
