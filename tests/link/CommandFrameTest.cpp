/*
 * Checks the bytes built for link commands. A command without data is two bytes. A command with
 * data gets a fixed first byte, a count of data plus one, the code, the data and a last byte that
 * makes the whole frame sum to zero modulo 256.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/link/CommandFrame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame that BuildFrame refuses has length 0, so it comes back as an empty vector.
Bytes Frame(std::uint8_t code, const Bytes& data) {
    std::uint8_t frame[LINK_TRANSMIT_BUFFER_SIZE];
    const std::size_t length = BuildFrame(code, data.data(), data.size(), frame);
    return Bytes(frame, frame + length);
}

TEST(BuildFrame, ShortCommandIsEscAndCode) {
    EXPECT_EQ(Frame(CMD_HANGUP, {}), (Bytes{0x1B, 0x91}));
    EXPECT_EQ(Frame(CMD_NEXT_CALL, {}), (Bytes{0x1B, 0xA6}));
}

// Twelve data bytes give a 16-byte frame whose count byte is 13. The largest case here, 254 bytes,
// is one below the size refused in the next test.
TEST(BuildFrame, LongCommandsSumToZero) {
    for (const Bytes& data : {Bytes(12, 0xFF), Bytes{0x00}, Bytes(254, 0x7F), Bytes{0x03, 0x00, 0x01, 0x00,
                                                                                   23, 59, 12, 31, 59, 0, 0, 0}}) {
        const Bytes frame = Frame(CMD_CLOCK, data);
        ASSERT_EQ(frame.size(), data.size() + 4);
        EXPECT_EQ(frame[0], 0x12);
        EXPECT_EQ(frame[1], data.size() + 1);
        EXPECT_EQ(frame[2], CMD_CLOCK);
        unsigned sum = 0;
        for (std::uint8_t b : frame) sum += b;
        EXPECT_EQ(sum % 256, 0U) << "data of " << data.size() << " bytes";
    }
}

// 255 data bytes do not fit, and a null pointer with a nonzero size is also refused. Both give 0.
TEST(BuildFrame, RefusesDataThatDoesNotFit) {
    std::uint8_t frame[LINK_TRANSMIT_BUFFER_SIZE];
    const Bytes data(255, 1);
    EXPECT_EQ(BuildFrame(CMD_DIAL, data.data(), data.size(), frame), 0U);
    EXPECT_EQ(BuildFrame(CMD_DIAL, nullptr, 3, frame), 0U);
}

Bytes DialFrame(const std::string& number) {
    std::uint8_t data[2 + LINK_MAX_DIAL_DIGITS];
    const std::size_t length = BuildDialData(number.c_str(), data);
    if (length == 0) return {};
    return Frame(CMD_DIAL, Bytes(data, data + length));
}

// "0123" gives two leading bytes plus four digits, so the count byte is 7. An empty number still
// gives a frame with the two leading bytes.
TEST(BuildDialData, DialFrameBytes) {
    EXPECT_EQ(DialFrame("0123"), (Bytes{0x12, 0x07, 0x90, 0xB8, 0x0B, 0x30, 0x31, 0x32, 0x33, 0xCE}));
    EXPECT_EQ(DialFrame(""), (Bytes{0x12, 0x03, 0x90, 0xB8, 0x0B, 0x98}));
}

// 49 digits fill indices 2 to 50, for a length of 51. 50 digits or a null string give 0.
TEST(BuildDialData, NumbersOver49CharactersAreRefused) {
    std::uint8_t data[2 + LINK_MAX_DIAL_DIGITS];
    EXPECT_EQ(BuildDialData(std::string(49, '5').c_str(), data), 51U);
    EXPECT_EQ(data[50], '5');
    EXPECT_EQ(BuildDialData(std::string(50, '5').c_str(), data), 0U);
    EXPECT_EQ(BuildDialData(nullptr, data), 0U);
}

// The expected bytes hold hour, minute, month counted from 1 (tm_mon 2 becomes 3), day and
// seconds. A leap second of 60 is written as 59.
TEST(BuildClockData, LayoutOfTheLocalTime) {
    std::tm t{};
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 60;  // leap second
    t.tm_mon = 2;   // March
    t.tm_mday = 15;
    std::uint8_t data[LINK_CLOCK_DATA];
    BuildClockData(t, data);
    EXPECT_EQ(Bytes(data, data + 12), (Bytes{0x03, 0x00, 0x01, 0x00, 14, 5, 3, 15, 59, 0, 0, 0}));
}

}  // namespace
