// Started by serial_port_test: opens the serial device it is given, closes
// it and opens it again, as an ordinary user, and prints one line per step.
// Run by the superuser it first becomes the user nobody, since the superuser
// is not held to a terminal's exclusive-use flag.
//   exclusive_use_probe <device>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "LinkLikeSetup.h"
#include "RecordingPortHandler.h"
#include "control/serial/SerialPort.h"

namespace {

constexpr uid_t kNobody = 65534;

// What an open of the device by another program meets right now.
const char* AnotherOpen(const char* path) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == EBUSY ? "busy" : std::strerror(errno);
    }
    ::close(fd);
    return "ok";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: exclusive_use_probe <device>\n");
        return 2;
    }
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        std::perror("becoming nobody");
        return 2;
    }
    if (::geteuid() == 0) {
        return 2;
    }
    std::printf("running as an ordinary user\n");

    const char* path = argv[1];
    RecordingPortHandler owner;
    SerialPort port(&owner);
    ConfigureLikeLink(port, path);
    std::printf("open: %s\n", port.OpenPort() >= 0 ? "ok" : "failed");
    std::printf("another open while open: %s\n", AnotherOpen(path));
    std::printf("close: %d\n", port.ClosePort());
    std::printf("another open after close: %s\n", AnotherOpen(path));
    std::printf("open again: %s\n", port.OpenPort() >= 0 ? "ok" : "failed");
    std::printf("close: %d\n", port.ClosePort());
    const auto reports = owner.Errors();
    std::printf("reports: %s\n", reports.empty() ? "none" : "");
    for (const std::string& text : reports) {
        std::printf("  %s\n", text.c_str());
    }
    return 0;
}
