/*
 * Starts a dbus-daemon with a session configuration written into a temporary folder. The daemon
 * listens on a socket in that folder and lets any name be owned and any message be sent. It prints
 * its address as its first output line, which becomes DBUS_SESSION_BUS_ADDRESS.
 */
#include "tests/integrations/PrivateSessionBus.h"

#include <stdlib.h>

namespace testsupport {

PrivateSessionBus::PrivateSessionBus() {
    const std::string config = folder_.Write(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" + folder_.Path() + "</listen>\n"
        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    daemon_ = std::make_unique<ChildProcess>(BR_DBUS_DAEMON,
                                             std::vector<std::string>{"--config-file=" + config, "--print-address=1",
                                                                      "--nofork"},
                                             folder_.File("dbus-daemon.err"));
    // If no line comes, address_ stays empty and the environment is left unchanged.
    if (const auto address = daemon_->ReadLine()) {
        address_ = *address;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
}

}  // namespace testsupport
