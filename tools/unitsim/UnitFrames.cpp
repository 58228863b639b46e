/*
 * Builds the frames the emulated unit puts on the wire. Each builder lays out its lead byte,
 * length and data, then AppendChecksum adds the byte that makes the whole frame sum to 0 modulo
 * 256, which SumsToZero tests. DigitCode gives the digit byte a status frame carries, and Hex
 * renders bytes as text.
 */
#include "tools/unitsim/UnitFrames.h"

#include <cassert>

namespace unitsim {

// Example: 05 06 C0 sums to 0xCB, so the checksum is 0x100 - 0xCB = 0x35, and 0xCB + 0x35 = 0x100,
// which is 0 modulo 256. A sum already at 0 gives 0x100, which the cast turns into 0.
std::uint8_t ChecksumFor(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(0x100u - (sum & 0xFFu));
}

bool SumsToZero(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return (sum & 0xFFu) == 0;
}

namespace {

void AppendChecksum(Bytes& frame) { frame.push_back(ChecksumFor(frame)); }

}  // namespace

// The length byte 6 counts MSG_STATUS, the four status bytes and the digit code. STATUS_ON_HOOK (1
// << 26) goes out as 00 00 00 04.
Bytes StatusFrame(std::uint32_t statusWord, std::uint8_t digitCode) {
    Bytes frame{ENQ, 6, MSG_STATUS};
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(statusWord >> (8 * i)));
    frame.push_back(digitCode);
    AppendChecksum(frame);
    return frame;
}

Bytes ClockReply(std::uint8_t incoming, std::uint8_t outgoing, std::uint8_t lost) {
    // Only the three counts carry meaning; the other data bytes are 0.
    Bytes frame(2 + CLOCK_REPLY_LENGTH, 0);
    frame[0] = DC4;
    frame[1] = static_cast<std::uint8_t>(CLOCK_REPLY_LENGTH);
    frame[2 + CLOCK_REPLY_INCOMING] = incoming;
    frame[2 + CLOCK_REPLY_OUTGOING] = outgoing;
    frame[2 + CLOCK_REPLY_LOST] = lost;
    AppendChecksum(frame);
    return frame;
}

// The length goes into one byte, hence the 255 limit; the checksum covers the lead and length
// bytes too.
Bytes StoredCallFrame(std::span<const std::uint8_t> message) {
    assert(message.size() <= 0xFF);
    Bytes frame;
    frame.reserve(message.size() + 3);
    frame.push_back(STORED_CALL_LEAD);
    frame.push_back(static_cast<std::uint8_t>(message.size()));
    for (std::uint8_t b : message) frame.push_back(b);
    AppendChecksum(frame);
    return frame;
}

// No lead or length byte is added, so the checksum covers only the message's own bytes.
Bytes CallerIdFrame(std::span<const std::uint8_t> message) {
    Bytes frame(message.begin(), message.end());
    AppendChecksum(frame);
    return frame;
}

// '0' maps to 10, not 0; '7' gives 7 and a letter gives nothing.
std::optional<std::uint8_t> DigitCode(char c) {
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    switch (c) {
        case '0': return 10;
        case '*': return 11;
        case '#': return 12;
        default: return std::nullopt;
    }
}

// A space goes before every byte but the first, so {0x05} gives "05" and no bytes give "".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

}  // namespace unitsim
