/*
 * Writes one byte to the parallel port's data lines through ppdev, opening and closing the device
 * on each call.
 */
#include "app/lineside/ParallelPort.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

ParallelPort::ParallelPort(std::string device) : device_(std::move(device)) {}

int ParallelPort::WriteData(std::uint8_t value) const {
    const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    // The port is released only after a successful claim; the errno of the first failing step is
    // returned.
    if (::ioctl(fd, PPCLAIM) < 0) {
        error = errno;
    } else {
        unsigned char byte = value;
        if (::ioctl(fd, PPWDATA, &byte) < 0) error = errno;
        ::ioctl(fd, PPRELEASE);
    }
    ::close(fd);
    return error;
}
