#pragma once
// libmosquitto's results and the broker's answers as sentence fragments for
// the publisher's StateText.

#include <string>

namespace mqtt {

// The broker's refusal of a connection, from the code of its CONNACK: an
// MQTT 3.1.1 return code (1 to 5) or an MQTT 5 reason code (0x80 and up).
std::string RefusalText(int code);

// A libmosquitto result; errnoValue is errno as it was right after the call.
std::string ErrorText(int rc, int errnoValue);

}  // namespace mqtt
