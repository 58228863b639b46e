#pragma once
// The one serial line to the caller-ID unit: open, line settings, a
// reader-and-status thread and a writer thread, and an orderly close.
//
// Which thread may call what:
//   owner's thread : construction, the setters, OpenPort, ApplySettings,
//                    ClosePort, destruction, QueueWrite (commands)
//   reader thread  : QueueReply (one-byte replies, from inside OnPortData)
//   any thread     : ThreadsPending
// The owner is called back with OnPortData on the reader thread and with
// OnPortError on the thread that met the problem; neither lock of the port is
// held during OnPortData.
//
// Results: 0 done, 48 port not open, 64 port name missing or too long.

#include <cstdint>

#include "control/serial/PortHandler.h"

class SerialPlatform;  // the narrow seam over the operating system calls (SerialPlatform.h)

// The five time-outs of a port, in milliseconds; 0 means the limit is unused.
struct CommTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;
};

inline constexpr int SERIAL_PORT_NOT_OPEN = 48;
inline constexpr int SERIAL_BAD_PORT_NAME = 64;
inline constexpr int SERIAL_NO_HANDLE = -1;  // what OpenPort returns when the device cannot be opened

class SerialPort {
public:
    // The first form uses the POSIX platform; the second the one given,
    // which must outlive the port and its threads (see SerialPlatform.h).
    explicit SerialPort(PortHandler* owner);
    SerialPort(PortHandler* owner, SerialPlatform& platform);
    virtual ~SerialPort();

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int SetPortName(const char* name);

    void SetBaudRate(std::uint32_t baud);
    void SetByteSize(std::uint8_t bits);
    void SetParity(std::uint8_t parity);
    void SetStopBits(std::uint8_t stopBits);
    void SetDtrControl(std::int32_t control);
    void SetRtsControl(std::int32_t control);
    void SetXonChar(char c);
    void SetXoffChar(char c);
    void SetXonLimit(std::uint16_t limit);
    void SetXoffLimit(std::uint16_t limit);
    void SetEventChar(char c);
    void SetEventMask(std::uint32_t mask);
    void SetTimeouts(std::uint32_t readInterval, std::uint32_t readMultiplier,
                     std::uint32_t readConstant, std::uint32_t writeMultiplier,
                     std::uint32_t writeConstant);

    // The port's file descriptor, or SERIAL_NO_HANDLE when it cannot be opened.
    int OpenPort();
    int ApplySettings();
    int ClosePort();
    // 1 queued (by address: the buffer must stay unchanged until written), 0 not.
    int QueueWrite(const std::uint8_t* buffer, std::int32_t length);
    // The same for a reply to a frame of the unit (reader thread). A unit that
    // sends faster than its replies can be written fills the queue; the reply
    // that finds it full is dropped quietly (0), not reported, since the unit
    // only waits for a reply that does not come. A store that cannot grow for
    // want of memory is still reported.
    int QueueReply(const std::uint8_t* buffer, std::int32_t length);
    // Bit 0: writer not yet running; bit 1: reader not yet running.
    std::int32_t ThreadsPending() const;

    bool IsBound() const;
    bool IsOpen() const;

private:
    friend struct SerialPortTestAccess;

    // Implementation state; owned by the serial layer alone.
    struct State;
    State* state_;
};
