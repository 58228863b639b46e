#pragma once
// The line settings of a port and their translation into termios, plus the
// small pure rules the reader applies to what the driver tells it.

#include <termios.h>

#include <cstdint>

// Values as the owner sets them (the Win32 line-settings conventions: parity
// 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half,
// 2 two; DTR/RTS control 0 off, 1 on, 2 handshake, 3 toggle (RTS only)).
struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopBits = 0;
    std::int32_t dtrControl = 0;
    std::int32_t rtsControl = 0;
    char xonChar = 0;
    char xoffChar = 0;
    std::uint16_t xonLimit = 0;
    std::uint16_t xoffLimit = 0;
    char eventChar = 0;
    bool ctsOutFlow = false;
    bool dsrOutFlow = false;
    bool dsrSensitivity = false;
    bool xonXoffOut = false;
    bool xonXoffIn = false;
    bool txContinueOnXoff = false;
};

inline constexpr std::int32_t DTR_CONTROL_HANDSHAKE = 2;
inline constexpr std::int32_t RTS_CONTROL_HANDSHAKE = 2;

// The termios speed constant for a baud rate, or B0 for a rate the system has
// no constant for.
speed_t BaudConstant(std::uint32_t baudRate);

// Writes the settings into attributes, which holds the port's current values
// (or zeros): a raw line (no translation, no echo, no signals), one read
// returning as soon as a byte is there. False when a value has no termios
// equivalent (unknown baud rate, byte size outside 5..8, unknown parity or
// stop bits); attributes are then unchanged.
bool BuildLineAttributes(const LineSettings& settings, termios& attributes);

// True when the driver kept what BuildLineAttributes asked for: speed,
// character size, parity and stop bits.
bool LineAttributesTaken(const termios& wanted, const termios& actual);

// Line-error flags (the Win32 CE_ values) for the counters that grew.
inline constexpr std::uint32_t LINE_ERROR_RXOVER = 0x0001;
inline constexpr std::uint32_t LINE_ERROR_OVERRUN = 0x0002;
inline constexpr std::uint32_t LINE_ERROR_RXPARITY = 0x0004;
inline constexpr std::uint32_t LINE_ERROR_FRAME = 0x0008;
inline constexpr std::uint32_t LINE_ERROR_BREAK = 0x0010;

struct LineErrorCounters;
std::uint32_t LineErrorFlags(const LineErrorCounters& before, const LineErrorCounters& now);

// DTR handshake over an input queue of DTR_QUEUE_SIZE bytes: DTR is dropped
// when fewer than xoffLimit bytes of it are free and raised again when fewer
// than xonLimit bytes are queued.
inline constexpr int DTR_QUEUE_SIZE = 2048;
enum class DtrStep { Keep, Drop, Raise };
DtrStep DtrHandshakeStep(bool dtrDropped, int queued, std::uint16_t xonLimit,
                         std::uint16_t xoffLimit);
