/*
 * Drives the master side of a test pseudo-terminal. The constructor makes the master non-blocking,
 * so Send and Receive loop with poll and never hang on a full or empty buffer.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

PtyPair::PtyPair() {
    // Only when the pair opened; the master's existing flags are kept and O_NONBLOCK is added.
    if (pty_.Ok()) ::fcntl(pty_.Master(), F_SETFL, ::fcntl(pty_.Master(), F_GETFL) | O_NONBLOCK);
}

void PtyPair::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pty_.Master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            // A write that took nothing, as when the buffer is full, waits up to 100 ms for room
            // before trying again.
            pollfd fd{pty_.Master(), POLLOUT, 0};
            ::poll(&fd, 1, 100);
        }
    }
}

std::string PtyPair::Receive(std::size_t count, int ms) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
        pollfd fd{pty_.Master(), POLLIN, 0};
        // A short 20 ms poll keeps the deadline checked often; a timeout just loops.
        if (::poll(&fd, 1, 20) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(pty_.Master(), buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EAGAIN) {
            break;
        }
    }
    return out;
}
