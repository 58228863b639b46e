#pragma once
// The address the remote-viewing window tells the user to type into a
// browser on another computer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// IPv4 addresses are in host byte order (127.0.0.1 is 0x7F000001).
using Ipv4 = std::uint32_t;

// The system calls behind the address, replaceable in tests.
struct HostLookup {
    // The computer's host name; nothing when it cannot be had.
    std::function<std::optional<std::string>()> hostName;
    // The IPv4 addresses a name resolves to, in the resolver's order; empty
    // when it does not resolve.
    std::function<std::vector<Ipv4>(const std::string& name)> resolve;
    // The IPv4 addresses of the interfaces that are up, in the system's order.
    std::function<std::vector<Ipv4>()> interfaceAddresses;
};

// gethostname, getaddrinfo and getifaddrs.
HostLookup SystemHostLookup();

// The address text:
// - "0.0.0.0" when the host name cannot be had or is empty;
// - a name beginning with a decimal digit: the name itself when it is a
//   dotted IPv4 address, else empty;
// - any other name: the first IPv4 address it resolves to, empty when it
//   does not resolve. When it resolves only to loopback addresses (Debian
//   maps the host name to 127.0.1.1), the first non-loopback address of the
//   machine's interfaces is shown instead, as loopback is of no use to
//   another computer; with no such interface the loopback address stays.
std::string LocalAddressText(const HostLookup& lookup);
std::string LocalAddressText();

// a.b.c.d
std::string FormatIpv4(Ipv4 address);
// Four decimal numbers from 0 to 255 joined by dots, nothing else.
std::optional<Ipv4> ParseDottedIpv4(const std::string& text);
