#pragma once
// SIGINT, SIGTERM and SIGHUP turned into a readable descriptor that a poll
// loop watches, so that every way of ending runs the destructors (and
// removes a --link). SIGPIPE is ignored: a reader that went away shows as a
// failed write instead.

namespace unitsim {

// Installs the handlers once; the descriptor that becomes readable at the
// first of those signals, or -1 (errno set) when they cannot be installed.
int InstallEndSignals();

}  // namespace unitsim
