#pragma once
// The line server's listening socket: every local address, IPv6 and IPv4 on
// one dual-stack socket (IPv4 clients then show as ::ffff:a.b.c.d), or IPv4
// alone where the system has no IPv6.

#include <cstdint>

#include "app/web/UniqueFd.h"

// Non-blocking, with SO_REUSEADDR. Throws UserError "Could not bind socket.
// Address and port are already in use." when the port is taken, and a
// UserError naming the failure otherwise. Port 0: one the system picks.
UniqueFd OpenLineListenSocket(std::uint16_t port, int backlog);

// The port a bound IPv4 or IPv6 socket has; 0 when it cannot be had.
std::uint16_t LineListenPort(int socket);
