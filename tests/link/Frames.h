#pragma once
// Building byte frames for the link's tests.

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends the checksum byte that makes the bytes sum to 0 modulo 256.
inline Bytes Summed(Bytes bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    bytes.push_back(static_cast<std::uint8_t>(0x100 - sum));
    return bytes;
}
