/*
 * The test client: a blocking IPv4 TCP socket to the loopback address, whose reads are bounded by
 * a deadline through poll. Each read method computes its deadline once and calls WaitReadable
 * before each recv, so a slow trickle of chunks cannot stretch the wait. ReadToEnd reports how the
 * stream ended, while ReadFor and ReadBytes only return the bytes that came. RunCommand and
 * ProgramExists let tests drive outside programs through the shell.
 */
#include "tests/web/LoopbackClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>


namespace webtest {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    // The time left is clamped at zero. A passed deadline then makes poll return at once, since a
    // negative timeout would make it wait with no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is readable; false when the time runs out.
bool WaitReadable(int fd, Clock::time_point deadline) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        // The timeout is recomputed on each pass, so a retry after a signal only waits for what is
        // left of the same deadline.
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        // EINTR goes round again, and any other poll error counts as not readable.
        if (errno != EINTR) return false;
    }
}

}  // namespace

// SOCK_CLOEXEC keeps the socket from being inherited by processes started through popen in
// RunCommand.
LoopbackClient::LoopbackClient() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // On failure the UniqueFd holds no descriptor, and Connect then returns false without calling
    // connect.
    EXPECT_TRUE(socket_) << "socket: " << errno;
}

LoopbackClient::LoopbackClient(std::uint16_t port) : LoopbackClient() { EXPECT_TRUE(Connect(port)); }

bool LoopbackClient::Connect(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return socket_ && ::connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void LoopbackClient::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send on a connection the server has closed return an error instead
        // of raising SIGPIPE, which would end the whole test process. The loop resumes after
        // partial sends.
        const ssize_t n = ::send(socket_.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // An ASSERT in a void helper returns from Send only; the test itself carries on.
        ASSERT_GT(n, 0) << "send: " << errno;
        sent += static_cast<std::size_t>(n);
    }
}

Received LoopbackClient::ReadToEnd(std::chrono::milliseconds timeout) {
    Received r;
    const auto deadline = Clock::now() + timeout;
    char buffer[16384];
    for (;;) {
        if (!WaitReadable(socket_.Get(), deadline)) {
            r.end = End::TimedOut;
            return r;
        }
        // A blocking recv is fine here because poll has just reported the socket readable.
        const ssize_t n = ::recv(socket_.Get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            r.bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            r.end = End::Closed;
            return r;
        } else if (errno != EINTR) {
            r.end = End::Reset;
            return r;
        }
    }
}

std::string LoopbackClient::ReadFor(std::chrono::milliseconds time) {
    std::string bytes;
    const auto deadline = Clock::now() + time;
    char buffer[16384];
    while (WaitReadable(socket_.Get(), deadline)) {
        // MSG_DONTWAIT keeps recv from blocking. A zero (end of stream) or an error simply ends
        // the collection.
        const ssize_t n = ::recv(socket_.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::string LoopbackClient::ReadBytes(std::size_t count, std::chrono::milliseconds timeout) {
    std::string bytes;
    const auto deadline = Clock::now() + timeout;
    char buffer[16384];
    while (bytes.size() < count && WaitReadable(socket_.Get(), deadline)) {
        // Each recv is capped at the bytes still wanted, so nothing past count is taken from the
        // socket. With count 100 and 60 already read, it asks for at most 40.
        const ssize_t n = ::recv(socket_.Get(), buffer, std::min(sizeof buffer, count - bytes.size()), MSG_DONTWAIT);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool LoopbackClient::ClosedWithin(std::chrono::milliseconds time, std::string* before) {
    // With a zero time, poll does not wait, so only an end or reset already pending counts. Any
    // bytes waiting are consumed into *before.
    const Received r = ReadToEnd(time);
    if (before != nullptr) *before = r.bytes;
    return r.end != End::TimedOut;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    // When the pipe cannot be opened, status stays -1 and output stays empty.
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command ended by a signal gives -1 rather than an exit code.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// X_OK checks that the file exists and is executable for this process.
bool ProgramExists(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace webtest
