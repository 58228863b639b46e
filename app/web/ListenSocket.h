#pragma once
// The page server's listening socket and the descriptor limit it needs.

#include <cstddef>
#include <cstdint>

#include "app/web/UniqueFd.h"

// A non-blocking TCP socket listening on port of every local IPv4 address
// (0: a free port the system picks), with SO_REUSEADDR so that a restart
// right after connections were closed binds again. Throws UserError "Could
// not bind socket. Address and port are already in use." when the port is
// taken, and a UserError naming the failure otherwise.
UniqueFd OpenListenSocket(std::uint16_t port, int backlog);

// The port a bound socket has.
std::uint16_t BoundPort(int socket);

// Raises the soft limit of open descriptors towards the hard limit (at most
// 65536), so that the server can hold thousands of idle connections; the
// usual soft limit of 1024 would stop it short of that. Failure leaves the
// limit as it was.
void RaiseOpenFileLimit();

// The most connections the server may hold so that the rest of the program
// (saving the call log, the serial port, the display) still finds free
// descriptors, given the soft limit in force and the descriptors open now.
// Of the free ones, a reserve of 256 is kept, or half of them when fewer
// than 512 are free, so that a low limit still leaves room for some clients;
// the server's own few descriptors are counted too. At least a handful of
// connections are always allowed.
std::size_t CurrentConnectionCap();
