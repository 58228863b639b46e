#pragma once
// Address ranges in CIDR form ("192.168.1.0/24", "fd00::/8", or a single
// address), IPv4 and IPv6, and whether a client's address lies in one.
// IPv4 addresses are held as IPv4-mapped IPv6 addresses (::ffff:a.b.c.d), so
// that an IPv4 client reaching a dual-stack socket matches IPv4 ranges.

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Ipv6Bytes = std::array<std::uint8_t, 16>;

struct AddressRange {
    Ipv6Bytes base{};  // host bits cleared
    int prefixBits = 128;
    bool operator==(const AddressRange&) const = default;
};

// One range: an address, optionally followed by "/" and a prefix length (0
// to 32 for IPv4, 0 to 128 for IPv6); host bits that are set are cleared.
// Nothing when the text is not one.
std::optional<AddressRange> ParseAddressRange(std::string_view text);

class AddressRanges {
public:
    struct Parsed;
    // Comma-separated ranges; blanks around each are ignored, empty entries
    // skipped. Entries that are not ranges are returned apart and match
    // nothing.
    static Parsed Parse(std::string_view list);

    void Add(const AddressRange& range) { ranges_.push_back(range); }
    bool Contains(const Ipv6Bytes& address) const;
    // An AF_INET or AF_INET6 address; any other family is outside.
    bool Contains(const sockaddr* address) const;
    const std::vector<AddressRange>& Ranges() const { return ranges_; }

private:
    std::vector<AddressRange> ranges_;
};

struct AddressRanges::Parsed {
    AddressRanges ranges;
    std::vector<std::string> rejected;
};

// An interface's address and netmask, as getifaddrs gives them.
struct InterfaceNet {
    Ipv6Bytes address{};
    Ipv6Bytes netmask{};
};

// Loopback (127.0.0.0/8 and ::1) and the subnet of each given interface.
AddressRanges DefaultAddressRanges(const std::vector<InterfaceNet>& interfaces);
// The same for the interfaces that are up now.
AddressRanges DefaultAddressRanges();

// The ranges to serve: the default when `allowFrom` is blank, else the
// parsed list (whose rejected entries are returned in *rejected).
AddressRanges AllowedRanges(std::string_view allowFrom, std::vector<std::string>* rejected);

// The bytes of an IPv4 address (host byte order) as IPv4-mapped IPv6.
Ipv6Bytes MappedIpv4(std::uint32_t address);
