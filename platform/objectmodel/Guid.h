#pragma once
// Globally unique identifiers of classes, interfaces and type libraries, in
// the usual registry spelling {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace detail

// Reads "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}" (braces required, either
// letter case). Anything else gives no value.
constexpr std::optional<Guid> ParseGuid(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    // Positions of the dashes inside the braces.
    for (std::size_t dash : {9u, 14u, 19u, 24u}) {
        if (text[dash] != '-') return std::nullopt;
    }
    std::uint8_t bytes[16] = {};
    std::size_t n = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '-') continue;
        const int hi = detail::HexValue(text[i]);
        const int lo = i + 1 < text.size() - 1 ? detail::HexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n >= 16) return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    if (n != 16) return std::nullopt;
    Guid g;
    g.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
              static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    g.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
    return g;
}

// For identifiers written in code: a malformed literal does not compile.
consteval Guid MakeGuid(const char* text) {
    const auto g = ParseGuid(std::string_view(text));
    if (!g) throw "malformed GUID literal";
    return *g;
}

// Upper-case registry spelling with braces.
inline std::string ToString(const Guid& g) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "{";
    auto put = [&out](std::uint32_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
    };
    put(g.data1, 8);
    out += '-';
    put(g.data2, 4);
    out += '-';
    put(g.data3, 4);
    out += '-';
    put(g.data4[0], 2);
    put(g.data4[1], 2);
    out += '-';
    for (std::size_t i = 2; i < 8; ++i) put(g.data4[i], 2);
    out += '}';
    return out;
}

}  // namespace automation
