/*
 * Opens the line server's listening socket. DualStackSocket tries an IPv6 socket with IPV6_V6ONLY
 * turned off and falls back to IPv4 when the system lacks IPv6. OpenLineListenSocket then binds
 * and listens, turning failures into UserError messages. LineListenPort reads back the bound port,
 * which is how a port chosen by the system for port 0 becomes known.
 */
#include "app/lineserver/LineListenSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/files/UserError.h"

namespace {

// Each message ends with the strerror text and a period.
[[noreturn]] void Fail(const char* what, int error) {
    throw UserError(std::string(what) + " " + std::strerror(error) + ".");
}

UniqueFd DualStackSocket(std::uint16_t port, sockaddr_storage& address, socklen_t& length) {
    UniqueFd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd) {
        const int off = 0;
        ::setsockopt(fd.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_any;
        in6.sin6_port = htons(port);
        // The address goes into a sockaddr_storage, which is big enough for either family, and
        // length tells bind which one it holds.
        std::memcpy(&address, &in6, sizeof in6);
        length = sizeof in6;
        return fd;
    }
    // Only EAFNOSUPPORT leads to the IPv4 socket; any other failure is reported.
    if (errno != EAFNOSUPPORT) Fail("Could not create socket.", errno);
    fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) Fail("Could not create socket.", errno);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    in.sin_port = htons(port);
    std::memcpy(&address, &in, sizeof in);
    length = sizeof in;
    return fd;
}

}  // namespace

UniqueFd OpenLineListenSocket(std::uint16_t port, int backlog) {
    sockaddr_storage address{};
    socklen_t length = 0;
    UniqueFd fd = DualStackSocket(port, address, length);
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno == EADDRINUSE) throw UserError("Could not bind socket. Address and port are already in use.");
        Fail("Could not bind socket.", errno);
    }
    if (::listen(fd.Get(), backlog) != 0) Fail("Could not listen on socket.", errno);
    return fd;
}

std::uint16_t LineListenPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    // The family decides how the stored address is read; any family other than IPv6 is read as
    // IPv4.
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address, sizeof in6);
        return ntohs(in6.sin6_port);
    }
    sockaddr_in in{};
    std::memcpy(&in, &address, sizeof in);
    return ntohs(in.sin_port);
}
