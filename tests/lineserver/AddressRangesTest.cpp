// Address ranges in CIDR form and whether a client's address lies in one.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/lineserver/AddressRanges.h"

namespace {

// Turns a literal into the 16-byte form the ranges compare. IPv4 text becomes the IPv4-mapped IPv6
// address. Anything else must parse as IPv6 and is copied byte for byte in network order.
Ipv6Bytes Address(const char* text) {
    Ipv6Bytes bytes{};
    in_addr v4{};
    if (::inet_pton(AF_INET, text, &v4) == 1) return MappedIpv4(ntohl(v4.s_addr));
    in6_addr v6{};
    // EXPECT rather than ASSERT: a bad literal fails the test, but the function still returns.
    EXPECT_EQ(::inet_pton(AF_INET6, text, &v6), 1) << text;
    std::memcpy(bytes.data(), &v6, bytes.size());
    return bytes;
}

AddressRanges Ranges(const char* list) {
    const auto parsed = AddressRanges::Parse(list);
    EXPECT_TRUE(parsed.rejected.empty()) << list;
    return parsed.ranges;
}

TEST(AddressRanges, ParsesRangesAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<int> prefixBits;  // in the IPv6 form; nothing: refused
        const char* base = "";
    };
    const std::vector<Case> cases = {
        {"192.168.1.0/24", 96 + 24, "192.168.1.0"},
        {"192.168.1.77/24", 96 + 24, "192.168.1.0"},
        {"10.1.2.3", 128, "10.1.2.3"},
        {"0.0.0.0/0", 96, "0.0.0.0"},
        {"10.0.0.0/32", 128, "10.0.0.0"},
        {"172.16.5.4/12", 96 + 12, "172.16.0.0"},
        {"fd00::/8", 8, "fd00::"},
        {"2001:db8::1/64", 64, "2001:db8::"},
        {"::1", 128, "::1"},
        {"::/0", 0, "::"},
        {"::ffff:10.0.0.1/128", 128, "10.0.0.1"},
        {"10.0.0.0/33", std::nullopt},
        {"fd00::/129", std::nullopt},
        {"10.0.0.0/", std::nullopt},
        {"10.0.0.0/-1", std::nullopt},
        {"10.0.0.0/2x", std::nullopt},
        {"10.0.0/8", std::nullopt},
        {"256.0.0.1", std::nullopt},
        {"010.0.0.1", std::nullopt},
        {"host.example", std::nullopt},
        {"fd00:::1/8", std::nullopt},
        {"", std::nullopt},
        {"/8", std::nullopt},
    };
    // ASSERT ends the test at the first case accepted or refused wrongly, before an absent range
    // is dereferenced.
    for (const auto& c : cases) {
        const auto range = ParseAddressRange(c.text);
        ASSERT_EQ(range.has_value(), c.prefixBits.has_value()) << c.text;
        if (!range) continue;
        EXPECT_EQ(range->prefixBits, *c.prefixBits) << c.text;
        EXPECT_EQ(range->base, Address(c.base)) << c.text;
    }
}

// Entries are split at commas and trimmed. Empty ones, including the trailing one, are dropped
// silently. Unparsable ones come back trimmed, in list order.
TEST(AddressRanges, ListKeepsGoodEntriesAndReturnsTheBadOnes) {
    const auto parsed = AddressRanges::Parse(" 10.0.0.0/8 ,, nonsense,fd00::/8 , 1.2.3.4/40,");
    EXPECT_EQ(parsed.ranges.Ranges().size(), 2u);
    EXPECT_EQ(parsed.rejected, (std::vector<std::string>{"nonsense", "1.2.3.4/40"}));
}

TEST(AddressRanges, Matching) {
    const AddressRanges ranges = Ranges("192.168.1.0/24, 10.0.0.5, fd00::/8, 172.16.0.0/12");
    const std::vector<std::pair<const char*, bool>> cases = {
        {"192.168.1.0", true},      {"192.168.1.255", true}, {"192.168.2.1", false}, {"10.0.0.5", true},
        {"10.0.0.6", false},        {"fdab::1", true},       {"fe80::1", false},     {"172.31.255.255", true},
        {"172.32.0.0", false},      {"127.0.0.1", false},    {"::1", false},
        {"::ffff:192.168.1.9", true},  // an IPv4 client on a dual-stack socket
    };
    for (const auto& [address, inside] : cases) EXPECT_EQ(ranges.Contains(Address(address)), inside) << address;

    EXPECT_FALSE(AddressRanges{}.Contains(Address("127.0.0.1"))) << "no range lets nobody in";
    EXPECT_TRUE(Ranges("0.0.0.0/0").Contains(Address("8.8.8.8")));
    EXPECT_FALSE(Ranges("0.0.0.0/0").Contains(Address("2001:db8::1"))) << "all of IPv4 is not all of IPv6";
}

// The sockaddr overload goes by the family: AF_INET and AF_INET6 addresses are checked against the
// ranges, and an AF_UNIX address matches none.
TEST(AddressRanges, SocketAddressesOfBothFamilies) {
    const AddressRanges ranges = Ranges("127.0.0.0/8, ::1");
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_TRUE(ranges.Contains(reinterpret_cast<const sockaddr*>(&in)));
    in.sin_addr.s_addr = htonl(0x0A000001);
    EXPECT_FALSE(ranges.Contains(reinterpret_cast<const sockaddr*>(&in)));
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    EXPECT_TRUE(ranges.Contains(reinterpret_cast<const sockaddr*>(&in6)));
    sockaddr unix{};
    unix.sa_family = AF_UNIX;
    EXPECT_FALSE(ranges.Contains(&unix));
}

TEST(AddressRanges, DefaultIsLoopbackAndTheInterfacesSubnets) {
    const AddressRanges ranges = DefaultAddressRanges({
        {Address("192.168.178.20"), Address("255.255.255.0")},
        {Address("2001:db8:5::20"), Address("ffff:ffff:ffff:ffff::")},
    });
    const std::vector<std::pair<const char*, bool>> cases = {
        {"127.0.0.1", true},       {"127.1.2.3", true},        {"::1", true},
        {"192.168.178.99", true},  {"192.168.179.1", false},   {"2001:db8:5::abcd", true},
        {"2001:db8:6::1", false},  {"8.8.8.8", false},
    };
    for (const auto& [address, inside] : cases) EXPECT_EQ(ranges.Contains(Address(address)), inside) << address;

    // A blank list falls back to the default. A non-blank list with a bad entry does not: it keeps
    // only its good entries. The seeded "old" entry does not survive in the rejected list.
    std::vector<std::string> rejected{"old"};
    EXPECT_TRUE(AllowedRanges("  ", &rejected).Contains(Address("127.0.0.1"))) << "blank: the default";
    EXPECT_FALSE(AllowedRanges("10.0.0.0/8, bad", &rejected).Contains(Address("127.0.0.1")));
    EXPECT_EQ(rejected, std::vector<std::string>{"bad"});
}

}  // namespace
