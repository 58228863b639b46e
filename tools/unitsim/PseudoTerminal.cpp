/*
 * Owns both ends of a pseudo-terminal: the constructor opens and unlocks the master, opens the
 * slave by name and may make it raw, and the destructor closes both. Write loops over the
 * non-blocking master, waiting with poll while the slave's input queue is full.
 */
#include "tools/unitsim/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace unitsim {

namespace {

// Reads errno when it throws, so it must directly follow the call that failed.
[[noreturn]] void Fail(const char* call) { throw std::system_error(errno, std::generic_category(), call); }

}  // namespace

PseudoTerminal::PseudoTerminal(Line line) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) Fail("posix_openpt");
    // A throwing constructor runs no destructor, so the descriptors opened so far are closed here
    // before rethrowing.
    try {
        if (grantpt(master_) != 0) Fail("grantpt");
        if (unlockpt(master_) != 0) Fail("unlockpt");
        const char* name = ptsname(master_);
        if (name == nullptr) Fail("ptsname");
        slavePath_ = name;
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) Fail("open slave");
        if (line == Line::Raw) {
            termios tio{};
            if (tcgetattr(slave_, &tio) != 0) Fail("tcgetattr");
            cfmakeraw(&tio);
            if (tcsetattr(slave_, TCSANOW, &tio) != 0) Fail("tcsetattr");
        }
        const int flags = fcntl(master_, F_GETFL);
        // Without O_NONBLOCK a full slave queue would stall write instead of making it return
        // EAGAIN.
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) Fail("fcntl O_NONBLOCK");
    } catch (...) {
        if (slave_ >= 0) close(slave_);
        close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close(slave_);
    close(master_);
}

bool PseudoTerminal::Write(std::span<const std::uint8_t> bytes) {
    bool discarded = false;
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // A PC that reads, however slowly, gets every byte, as from a
            // line; one that has not read for a second is not listening,
            // and what it left unread is lost once, as on a line without a
            // listener.
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0) continue;
            // A second stall in the same call, after one flush, gives up and leaves the rest
            // unsent.
            if (discarded) return false;
            DiscardUnread();
            discarded = true;
        } else {
            // A write of 0 or any other error ends the call with the rest unsent.
            return false;
        }
    }
    return true;
}

void PseudoTerminal::DiscardUnread() { tcflush(slave_, TCIFLUSH); }

}  // namespace unitsim
