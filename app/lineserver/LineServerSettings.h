#pragma once
// The line server's settings as a plain value, read from the [Server]
// section of integrations.ini by the caller.

#include <cstddef>
#include <cstdint>
#include <string>

struct LineServerSettings {
    bool enabled = false;
    std::uint16_t port = 3333;
    // Sent in every call line's LINE field (the program's text, Windows-1252).
    std::string lineId = "-";
    // How many of the newest calls a client is sent when it connects; 0: none.
    std::size_t logCalls = 1000;
    // Comma-separated address ranges (CIDR, IPv4 and IPv6) whose clients are
    // served; empty: loopback and the subnets of the machine's interfaces.
    std::string allowFrom;
};
