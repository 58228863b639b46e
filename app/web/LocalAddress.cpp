/*
 * Finds the address text for the remote-viewing window through a replaceable HostLookup. The host
 * name comes first: a name led by a digit is only checked as a dotted address, and any other name
 * is resolved. An all-loopback result gives way to an interface address when one is up. Each
 * system lookup gives nothing or empty on failure instead of throwing.
 */
#include "app/web/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

bool IsLoopback(Ipv4 address) { return (address >> 24) == 127; }

Ipv4 FromSockaddr(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

std::optional<std::string> SystemHostName() {
    std::array<char, 256> name{};
    // One byte is held back in a zeroed buffer, so the name stays terminated even when gethostname
    // cuts it short.
    if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
    return std::string(name.data());
}

std::vector<Ipv4> SystemResolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return {};
    std::vector<Ipv4> addresses;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) addresses.push_back(FromSockaddr(a->ai_addr));
    }
    ::freeaddrinfo(list);
    return addresses;
}

std::vector<Ipv4> SystemInterfaceAddresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<Ipv4> addresses;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // Only IPv4 interfaces that are up and have an address count.
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) != 0) {
            addresses.push_back(FromSockaddr(i->ifa_addr));
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

}  // namespace

HostLookup SystemHostLookup() { return {SystemHostName, SystemResolve, SystemInterfaceAddresses}; }

std::string FormatIpv4(Ipv4 address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<Ipv4> ParseDottedIpv4(const std::string& text) {
    Ipv4 address = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
        address = (address << 8) | value;
    }
    if (pos != text.size()) return std::nullopt;
    return address;
}

std::string LocalAddressText(const HostLookup& lookup) {
    const std::optional<std::string> name = lookup.hostName();
    if (!name || name->empty()) return "0.0.0.0";
    // A name such as "1host" is never resolved and yields empty text.
    if (name->front() >= '0' && name->front() <= '9') return ParseDottedIpv4(*name) ? *name : std::string();

    const std::vector<Ipv4> resolved = lookup.resolve(*name);
    if (resolved.empty()) return {};
    if (std::all_of(resolved.begin(), resolved.end(), IsLoopback)) {
        for (Ipv4 address : lookup.interfaceAddresses()) {
            if (!IsLoopback(address)) return FormatIpv4(address);
        }
    }
    return FormatIpv4(resolved.front());
}

std::string LocalAddressText() { return LocalAddressText(SystemHostLookup()); }
