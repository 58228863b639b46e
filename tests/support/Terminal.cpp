/*
 * Lets a test drive a pseudo-terminal's master, or any terminal descriptor, with deadlines instead
 * of blocking calls. PtyPair wraps a unitsim::PseudoTerminal and turns a failed open into an
 * object whose Ok is false and whose reads and writes do nothing. Its Write and Read hand the
 * master descriptor to WriteUntil and ReadUntil, which loop on poll until the byte count is
 * reached or the deadline passes. OpenRaw, WriteAll and ReadBytes apply the same loops to a
 * descriptor the test opened itself.
 */
#include "tests/support/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
    // Rounding up keeps a deadline 0.3 ms away from giving poll 0 and stopping early. The clamp
    // keeps the value within an int and at most one minute per poll.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

// Writes all the bytes, waiting for room while the descriptor does not
// block; false when the deadline passes first or the descriptor fails.
bool WriteUntil(int fd, const std::uint8_t* bytes, std::size_t size, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only EAGAIN is worth waiting on. A zero-byte write or any other error ends the attempt.
        if (n == 0 || errno != EAGAIN || Clock::now() >= deadline) return false;
        // The poll result is not needed: whether room came or time ran out, the loop tries the
        // write again and the deadline check above decides.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, MillisecondsLeft(deadline));
    }
    return true;
}

Bytes ReadUntil(int fd, std::size_t count, Clock::time_point deadline) {
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means the deadline passed with nothing to read, so whatever was gathered so far is
        // returned.
        if (ready <= 0) break;
        std::uint8_t buffer[512];
        // Reading no more than is still wanted leaves later bytes in the terminal for the next
        // call.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // End of file, as after a hang-up, or a real error stops the read. EAGAIN and EINTR
            // just go round again.
            break;
        }
    }
    return bytes;
}

}  // namespace

PtyPair::PtyPair(Line line) {
    try {
        // A system_error from the open is caught below and leaves both pty_ and slavePath_ empty,
        // so Ok reports the failure and the constructor does not throw.
        pty_.emplace(line);
        slavePath_ = pty_->SlavePath();
    } catch (const std::system_error&) {
        pty_.reset();
    }
}

bool PtyPair::Write(const Bytes& bytes, std::chrono::milliseconds limit) const {
    // With no pseudo-terminal the write fails at once without touching a descriptor.
    return pty_ && WriteUntil(pty_->MasterFd(), bytes.data(), bytes.size(), Clock::now() + limit);
}

bool PtyPair::Write(std::string_view bytes, std::chrono::milliseconds limit) const {
    return pty_ && WriteUntil(pty_->MasterFd(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              Clock::now() + limit);
}

Bytes PtyPair::Read(std::size_t count, std::chrono::milliseconds limit) const {
    return pty_ ? ReadUntil(pty_->MasterFd(), count, Clock::now() + limit) : Bytes{};
}

std::string PtyPair::ReadText(std::size_t count, std::chrono::milliseconds limit) const {
    const Bytes bytes = Read(count, limit);
    return {bytes.begin(), bytes.end()};
}

int OpenRaw(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fd;
    // cfmakeraw turns off echo, line editing and character translation, so bytes pass through
    // unchanged.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void WriteAll(int fd, const Bytes& bytes) {
    if (!WriteUntil(fd, bytes.data(), bytes.size(), Clock::now() + kTerminalWait)) {
        throw std::runtime_error("write to the terminal");
    }
}

Bytes ReadBytes(int fd, std::size_t count, std::chrono::milliseconds timeout) {
    return ReadUntil(fd, count, Clock::now() + timeout);
}

}  // namespace testsupport
