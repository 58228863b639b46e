#pragma once
// A session bus of the test's own (dbus-daemon as a child), so that the
// desktop's own bus and notification server are never touched. It has no
// service folders: nothing is started on demand, so a missing service is an
// immediate error reply, as on a desktop without a notification server.
#include <memory>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace testsupport {

class PrivateSessionBus {
public:
    // Starts the daemon and makes it the session bus of this process and of
    // the programs it starts (DBUS_SESSION_BUS_ADDRESS). Start it before
    // anything of Qt connects to a bus.
    PrivateSessionBus();

    // Empty when the daemon did not start; Error() says why.
    const std::string& Address() const { return address_; }
    std::string Error() const { return daemon_ ? daemon_->Stderr() : "dbus-daemon not started"; }

private:
    TempFolder folder_;
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

}  // namespace testsupport
