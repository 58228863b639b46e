#pragma once
#include <cstdint>
#include <vector>

namespace unitsim::test {

// The PC's clock command for 15 March, 14:05:33, with its checksum.
inline const std::vector<std::uint8_t> kClockCommand{0x12, 0x0D, 0xA1, 0x03, 0x00, 0x01, 0x00, 0x0E,
                                                     0x05, 0x03, 0x0F, 0x21, 0x00, 0x00, 0x00, 0xF6};

}  // namespace unitsim::test
