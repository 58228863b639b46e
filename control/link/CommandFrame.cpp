#include "control/link/CommandFrame.h"

#include <cstring>

std::size_t BuildFrame(std::uint8_t code, const std::uint8_t* data, std::size_t length,
                       std::uint8_t (&frame)[LINK_TRANSMIT_BUFFER_SIZE]) {
    if (length == 0) {
        frame[0] = LINK_ESC;
        frame[1] = code;
        return 2;
    }
    if (data == nullptr || length > LINK_MAX_COMMAND_DATA) return 0;
    frame[0] = LINK_DC2;
    frame[1] = static_cast<std::uint8_t>(length + 1);
    frame[2] = code;
    std::memcpy(frame + 3, data, length);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length + 3; ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
    frame[length + 3] = static_cast<std::uint8_t>(0x100 - sum);
    return length + 4;
}

void BuildClockData(const std::tm& now, std::uint8_t (&data)[LINK_CLOCK_DATA]) {
    // 03 00 01 00 and the trailing zeros are constants the unit expects.
    data[0] = 0x03;
    data[1] = 0x00;
    data[2] = 0x01;
    data[3] = 0x00;
    data[4] = static_cast<std::uint8_t>(now.tm_hour);
    data[5] = static_cast<std::uint8_t>(now.tm_min);
    data[6] = static_cast<std::uint8_t>(now.tm_mon + 1);
    data[7] = static_cast<std::uint8_t>(now.tm_mday);
    // A leap second (tm_sec 60) is sent as 59, inside the unit's range.
    data[8] = static_cast<std::uint8_t>(now.tm_sec > 59 ? 59 : now.tm_sec);
    data[9] = 0x00;
    data[10] = 0x00;
    data[11] = 0x00;
}

std::size_t BuildDialData(const char* number, std::uint8_t (&data)[2 + LINK_MAX_DIAL_DIGITS]) {
    if (number == nullptr) return 0;
    const std::size_t digits = std::strlen(number);
    // A longer number is refused rather than cut: dialling a shortened number
    // would reach the wrong party.
    if (digits > LINK_MAX_DIAL_DIGITS) return 0;
    data[0] = 0xB8;  // 3000, little-endian
    data[1] = 0x0B;
    std::memcpy(data + 2, number, digits);
    return digits + 2;
}
