// The plain logic of the remote-viewing window: the address it shows and
// the check of the refresh interval.

#include <gtest/gtest.h>

#include "app/web/LocalAddress.h"
#include "app/web/RefreshInterval.h"

namespace {

// Packs four octets into one Ipv4 value with the first octet in the top byte, so Address(192, 168,
// 1, 20) is 0xC0A80114.
constexpr Ipv4 Address(unsigned a, unsigned b, unsigned c, unsigned d) { return (a << 24) | (b << 16) | (c << 8) | d; }

// Each lambda returns a fixed value: the host name, the addresses that any name resolves to (the
// name passed in is ignored), and the interface addresses, which are empty unless given.
HostLookup Fake(std::optional<std::string> name, std::vector<Ipv4> resolved, std::vector<Ipv4> interfaces = {}) {
    return {
        [name] { return name; },
        [resolved](const std::string&) { return resolved; },
        [interfaces] { return interfaces; },
    };
}

TEST(LocalAddressText, FollowsTheHostName) {
    const Ipv4 lan = Address(192, 168, 1, 20);
    const Ipv4 debianSelf = Address(127, 0, 1, 1);
    const Ipv4 loopback = Address(127, 0, 0, 1);
    const struct {
        const char* name;
        HostLookup lookup;
        std::string shown;
    } cases[] = {
        {"no host name", Fake(std::nullopt, {lan}), "0.0.0.0"},
        {"an empty host name", Fake("", {lan}), "0.0.0.0"},
        {"a name resolving to one address", Fake("office", {lan}), "192.168.1.20"},
        {"several addresses: the first", Fake("office", {Address(10, 0, 0, 7), lan}), "10.0.0.7"},
        {"a name that does not resolve", Fake("office", {}, {lan}), ""},
        {"a dotted address as the name", Fake("10.1.2.3", {lan}), "10.1.2.3"},
        {"a digit-leading name that is no address", Fake("4office", {lan}), ""},
        {"a number out of range", Fake("10.1.2.256", {lan}), ""},
        {"three parts", Fake("10.1.2", {lan}), ""},
        {"only loopback: the first other interface address",
         Fake("office", {debianSelf}, {loopback, Address(172, 17, 0, 1), lan}), "172.17.0.1"},
        {"only loopback and no other interface", Fake("office", {debianSelf}, {loopback}), "127.0.1.1"},
        {"loopback among others: the first, as resolved", Fake("office", {debianSelf, lan}, {lan}), "127.0.1.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalAddressText(c.lookup), c.shown) << c.name;
}

// With the real lookups: a dotted address whenever this machine's name
// resolves (nothing to show only when it does not).
TEST(LocalAddressText, TheSystemsAddressIsADottedAddressWhenTheNameResolves) {
    const HostLookup system = SystemHostLookup();
    const std::optional<std::string> name = system.hostName();
    const bool resolves = name && !name->empty() && !system.resolve(*name).empty();
    const std::string shown = LocalAddressText();
    if (resolves) {
        EXPECT_TRUE(ParseDottedIpv4(shown)) << "\"" << shown << "\" for " << *name;
    } else {
        EXPECT_TRUE(shown.empty() || shown == "0.0.0.0") << shown;
    }
}

TEST(RefreshInterval, WholeMinutesFrom1To60) {
    const struct {
        const char* text;
        std::optional<std::int32_t> minutes;
    } cases[] = {
        {"1", 1},     {"60", 60},      {"5", 5},        {" 15 ", 15},       {"007", 7},
        {"0", {}},    {"61", {}},      {"-5", {}},      {"2.5", {}},        {"5.0", {}},
        {"abc", {}},  {"", {}},        {"   ", {}},     {"5 min", {}},      {"99999999999", {}},
    };
    // Surrounding spaces and leading zeros are accepted. Zero, 61, a sign, any fraction (even
    // "5.0"), trailing words and values too large for int32 all give no value.
    for (const auto& c : cases) EXPECT_EQ(ParseRefreshInterval(c.text), c.minutes) << '"' << c.text << '"';
}

}  // namespace
