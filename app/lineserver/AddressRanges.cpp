/*
 * Parses and matches address ranges, holding every address as 16 IPv6 bytes. An IPv4 address takes
 * its mapped form ::ffff:a.b.c.d and its prefix is shifted by 96 bits, so one masked comparison in
 * Contains serves both families. A base has its host bits cleared when built, and Contains clears
 * the same bits of the address before comparing. AllowedRanges uses the given comma-separated
 * list, or else loopback plus the network of each interface that is up.
 */
#include "app/lineserver/AddressRanges.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace {

// The 80 zero bits and 16 one bits that come before a mapped IPv4 address.
constexpr int kMappedPrefixBits = 96;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Accepts one to three decimal digits and nothing above most: "24" with most 32 gives 24, while
// "33" or "+8" give nothing.
std::optional<int> ParsePrefix(std::string_view text, int most) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

// Keeps the first prefixBits bits and zeroes the rest. Example with 117: bytes 0–13 stay whole,
// byte 14 (kept 5) is masked with 0xF8, and byte 15 (kept −3) becomes 0.
void ClearHostBits(Ipv6Bytes& bytes, int prefixBits) {
    for (int i = 0; i < 16; ++i) {
        const int kept = prefixBits - i * 8;
        auto& byte = bytes[static_cast<std::size_t>(i)];
        if (kept <= 0) {
            byte = 0;
        } else if (kept < 8) {
            byte = static_cast<std::uint8_t>(byte & (0xFF << (8 - kept)));
        }
    }
}

// The leading one bits of a netmask.
int PrefixOfMask(const Ipv6Bytes& mask, int from) {
    int bits = 0;
    for (std::size_t i = static_cast<std::size_t>(from) / 8; i < 16; ++i) {
        for (int b = 7; b >= 0; --b) {
            if ((mask[i] & (1 << b)) == 0) return bits;
            ++bits;
        }
    }
    return bits;
}

std::optional<Ipv6Bytes> FromSockaddr(const sockaddr* address) {
    if (address == nullptr) return std::nullopt;
    if (address->sa_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, address, sizeof in);
        return MappedIpv4(ntohl(in.sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, address, sizeof in6);
        Ipv6Bytes bytes{};
        std::memcpy(bytes.data(), &in6.sin6_addr, bytes.size());
        return bytes;
    }
    return std::nullopt;
}

}  // namespace

Ipv6Bytes MappedIpv4(std::uint32_t address) {
    Ipv6Bytes bytes{};
    bytes[10] = 0xFF;
    bytes[11] = 0xFF;
    bytes[12] = static_cast<std::uint8_t>(address >> 24);
    bytes[13] = static_cast<std::uint8_t>(address >> 16);
    bytes[14] = static_cast<std::uint8_t>(address >> 8);
    bytes[15] = static_cast<std::uint8_t>(address);
    return bytes;
}

std::optional<AddressRange> ParseAddressRange(std::string_view text) {
    const std::size_t slash = text.find('/');
    // Without a slash, substr takes the whole text and the prefix below defaults to the full
    // length, so a bare address is a single host.
    const std::string address(text.substr(0, slash));
    AddressRange range;
    int most = 128;
    int offset = 0;
    in_addr v4{};
    in6_addr v6{};
    // inet_pton takes only dotted quads of decimal numbers for IPv4, and the
    // usual IPv6 forms; it wants no blanks, so none are allowed inside.
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        range.base = MappedIpv4(ntohl(v4.s_addr));
        most = 32;
        offset = kMappedPrefixBits;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        std::memcpy(range.base.data(), &v6, range.base.size());
    } else {
        return std::nullopt;
    }
    int prefix = most;
    if (slash != std::string_view::npos) {
        const auto parsed = ParsePrefix(text.substr(slash + 1), most);
        if (!parsed) return std::nullopt;
        prefix = *parsed;
    }
    range.prefixBits = prefix + offset;
    ClearHostBits(range.base, range.prefixBits);
    return range;
}

AddressRanges::Parsed AddressRanges::Parse(std::string_view list) {
    Parsed parsed;
    while (true) {
        const std::size_t comma = list.find(',');
        // Empty entries, such as those between two commas or after a trailing comma, are skipped
        // rather than rejected.
        const std::string_view entry = Trim(list.substr(0, comma));
        if (!entry.empty()) {
            if (const auto range = ParseAddressRange(entry)) {
                parsed.ranges.Add(*range);
            } else {
                parsed.rejected.emplace_back(entry);
            }
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return parsed;
}

bool AddressRanges::Contains(const Ipv6Bytes& address) const {
    for (const AddressRange& range : ranges_) {
        Ipv6Bytes masked = address;
        ClearHostBits(masked, range.prefixBits);
        if (masked == range.base) return true;
    }
    return false;
}

bool AddressRanges::Contains(const sockaddr* address) const {
    const auto bytes = FromSockaddr(address);
    // A null pointer, or a family other than IPv4 or IPv6, matches nothing.
    return bytes && Contains(*bytes);
}

AddressRanges DefaultAddressRanges(const std::vector<InterfaceNet>& interfaces) {
    AddressRanges ranges;
    ranges.Add(*ParseAddressRange("127.0.0.0/8"));
    ranges.Add(*ParseAddressRange("::1"));
    for (const InterfaceNet& net : interfaces) {
        // A mapped address marks an IPv4 interface, whose mask is counted from bit 96 and added to
        // the 96 mapped bits.
        const bool v4 = net.address[10] == 0xFF && net.address[11] == 0xFF &&
                        std::all_of(net.address.begin(), net.address.begin() + 10, [](auto b) { return b == 0; });
        AddressRange range;
        range.base = net.address;
        range.prefixBits = v4 ? kMappedPrefixBits + PrefixOfMask(net.netmask, kMappedPrefixBits)
                              : PrefixOfMask(net.netmask, 0);
        ClearHostBits(range.base, range.prefixBits);
        ranges.Add(range);
    }
    return ranges;
}

AddressRanges DefaultAddressRanges() {
    std::vector<InterfaceNet> interfaces;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            // Interfaces that are down are skipped, and so are entries with no address or netmask
            // of either family.
            if ((i->ifa_flags & IFF_UP) == 0) continue;
            const auto address = FromSockaddr(i->ifa_addr);
            const auto netmask = FromSockaddr(i->ifa_netmask);
            if (address && netmask) interfaces.push_back({*address, *netmask});
        }
        ::freeifaddrs(list);
    }
    return DefaultAddressRanges(interfaces);
}

AddressRanges AllowedRanges(std::string_view allowFrom, std::vector<std::string>* rejected) {
    // Blanks alone count as no list; the defaults are used and rejected is left as it was.
    if (Trim(allowFrom).empty()) return DefaultAddressRanges();
    AddressRanges::Parsed parsed = AddressRanges::Parse(allowFrom);
    if (rejected != nullptr) *rejected = std::move(parsed.rejected);
    return std::move(parsed.ranges);
}
