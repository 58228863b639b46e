#pragma once
#include <cstdint>
#include <string>

// The data register of a parallel port through the Linux ppdev driver. Each
// write opens the device, claims the port, sets the data lines and lets the
// port go again; the lines keep their level until the next write.
class ParallelPort {
public:
    explicit ParallelPort(std::string device = "/dev/parport0");

    // Writes `value` to the data lines. Returns 0 when done, otherwise the
    // errno of the step that failed (no device, no permission, not a
    // parallel port). Callers that must stay silent ignore the result.
    int WriteData(std::uint8_t value) const;

private:
    std::string device_;
};
