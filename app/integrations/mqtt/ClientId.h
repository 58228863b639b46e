#pragma once
// The MQTT client id of one copy of the program: a broker lets only one
// connection use an id, so two lines on one broker need two ids.

#include <string>
#include <string_view>

namespace mqtt {

// "brisa-ringlore-" and 8 hexadecimal digits hashed from the machine's host
// name and the program folder: the same at every start of one copy, different
// for another folder or another machine. 23 characters, the length every
// broker must accept.
std::string ClientId(std::string_view hostName, std::string_view programFolder);

// This machine's host name; empty when the system does not give one.
std::string ThisHostName();

}  // namespace mqtt
