/*
 * Opens the page server's listening socket and works out how many connections the descriptor limit
 * allows. RaiseOpenFileLimit lifts the soft limit first; CurrentConnectionCap then reads it,
 * counts the open descriptors and subtracts the reserve and the server's own. Failures to create,
 * bind or listen become UserError texts carrying the system's reason.
 */
#include "app/web/ListenSocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "app/files/UserError.h"

namespace {

[[noreturn]] void Fail(const char* what, int error) {
    throw UserError(std::string(what) + " " + std::strerror(error) + ".");
}

// Descriptors kept free for the rest of the program while the server is full.
constexpr std::uint64_t kReserve = 256;
// The listener, the loop's epoll set, wake-up and spare descriptors, and a
// connection just accepted while the oldest one is still being closed.
constexpr std::uint64_t kServerOwn = 5;
constexpr std::size_t kMinConnections = 8;

// The descriptors open in this process, from /proc; without it, by asking
// each number below the limit.
std::size_t OpenDescriptorCount(std::uint64_t softLimit) {
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        std::size_t count = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') ++count;
        }
        ::closedir(dir);
        return count > 0 ? count - 1 : 0;  // the directory's own descriptor
    }
    // Without /proc, each descriptor number is probed with fcntl, but at most 1 << 20 of them
    // however high the limit.
    const auto highest = static_cast<int>(std::min<std::uint64_t>(softLimit, 1 << 20));
    std::size_t count = 0;
    for (int fd = 0; fd < highest; ++fd) count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
}

std::size_t ConnectionCap(std::uint64_t softLimit, std::size_t openDescriptors) {
    // Example: a limit of 1024 with 24 open gives 1000 free, a reserve of 256 and room for 739. A
    // limit of 300 with 100 open gives 200 free, a reserve of 100 and room for 95.
    const std::uint64_t free = softLimit > openDescriptors ? softLimit - openDescriptors : 0;
    const std::uint64_t reserve = std::min(kReserve, free / 2);
    const std::uint64_t room = free > reserve + kServerOwn ? free - reserve - kServerOwn : 0;
    const std::uint64_t cap = std::min<std::uint64_t>(room, std::numeric_limits<std::size_t>::max());
    // However few descriptors are free, 8 connections are allowed, even when room is 0.
    return std::max(kMinConnections, static_cast<std::size_t>(cap));
}

}  // namespace

UniqueFd OpenListenSocket(std::uint16_t port, int backlog) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) Fail("Could not create socket.", errno);

    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A taken port gets its own fixed text, without the system's reason.
        if (errno == EADDRINUSE) throw UserError("Could not bind socket. Address and port are already in use.");
        Fail("Could not bind socket.", errno);
    }
    if (::listen(fd.Get(), backlog) != 0) Fail("Could not listen on socket.", errno);
    return fd;
}

std::uint16_t BoundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

void RaiseOpenFileLimit() {
    constexpr rlim_t kWanted = 65536;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Example: a hard limit of 4096 gives a target of 4096, and an unlimited or larger hard limit
    // gives 65536. A soft limit that is unlimited or already at the target is left alone.
    rlim_t target = limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(limit.rlim_max, kWanted);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < target) {
        limit.rlim_cur = target;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::size_t CurrentConnectionCap() {
    rlimit limit{};
    // An unreadable or unlimited soft limit means no cap. It is returned as the size_t maximum,
    // which Recount keeps as unlimited.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<std::size_t>::max();
    }
    return ConnectionCap(limit.rlim_cur, OpenDescriptorCount(limit.rlim_cur));
}
