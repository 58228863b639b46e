#pragma once
// For tests only: queue a write request of any kind, as no public operation
// can (QueueWrite always queues a buffer). Lets a test see how the writer
// treats a one-byte request or a request of an unknown kind.

#include <cstdint>

class SerialPort;

struct SerialPortTestAccess {
    // 1 queued, 0 not (port unbound or the store full).
    static int QueueRequest(SerialPort& port, std::int32_t kind, const std::uint8_t* data,
                            std::int32_t length, std::uint8_t byte);
};
