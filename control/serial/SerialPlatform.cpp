/*
 * Implements the POSIX side of the serial layer's operating-system seam, where nearly every method
 * is one system call and reports failure as -1 or false with errno set. TakeExclusive goes
 * further, pairing the TIOCEXCL flag with an flock lock so that a superuser process is also kept
 * off the line. The thread signals are eventfd counters: RaiseSignal adds to the counter and
 * ClearSignal drains it. PosixSerialPlatform returns one stateless object that every port may
 * share.
 */
#include "control/serial/SerialPlatform.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "platform/process/ProgramFolder.h"

SerialPlatform::~SerialPlatform() = default;

int SerialPlatform::Open(const char* path, int flags) { return ::open(path, flags); }

int SerialPlatform::Close(int fd) { return ::close(fd); }

ssize_t SerialPlatform::Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t SerialPlatform::Write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}

int SerialPlatform::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}

int SerialPlatform::GetAttributes(int fd, termios* attributes) {
    return ::tcgetattr(fd, attributes);
}

int SerialPlatform::SetAttributes(int fd, const termios* attributes) {
    return ::tcsetattr(fd, TCSANOW, attributes);
}

int SerialPlatform::Flush(int fd, int queues) { return ::tcflush(fd, queues); }

int SerialPlatform::TakeExclusive(int fd) {
    const bool flagged = ::ioctl(fd, TIOCEXCL) == 0;
    // errno is saved here because the flock call below overwrites it; ENOTTY or EINVAL means the
    // device lacks the flag, and the lock is still tried.
    const int flagError = errno;
    if (!flagged && flagError != ENOTTY && flagError != EINVAL) {
        return -1;
    }
    // The superuser is not held to TIOCEXCL, and a service often runs as
    // one: a lock on the device keeps a second copy (or anything else that
    // locks the port) from sharing the line and taking half its bytes.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
        // A lock held elsewhere comes back as EWOULDBLOCK and is reported as EBUSY, so the caller
        // sees the port as taken.
        if (errno == EWOULDBLOCK) {
            errno = EBUSY;
        }
        return -1;
    }
    // On this path the flock lock stays held while -1 is returned with the flag's own errno.
    if (!flagged) {
        errno = flagError;  // a device without the flag: the caller decides
        return -1;
    }
    return 0;
}

int SerialPlatform::GiveUpExclusive(int fd) { return ::ioctl(fd, TIOCNXCL); }

int SerialPlatform::RaiseModemLines(int fd, int lines) { return ::ioctl(fd, TIOCMBIS, &lines); }

int SerialPlatform::DropModemLines(int fd, int lines) { return ::ioctl(fd, TIOCMBIC, &lines); }

int SerialPlatform::GetModemLines(int fd, int* lines) { return ::ioctl(fd, TIOCMGET, lines); }

int SerialPlatform::GetErrorCounters(int fd, LineErrorCounters* counters) {
    serial_icounter_struct raw{};
    if (::ioctl(fd, TIOCGICOUNT, &raw) < 0) {
        return -1;
    }
    // Each counter is converted to a 32-bit unsigned value.
    counters->frame = static_cast<std::uint32_t>(raw.frame);
    counters->parity = static_cast<std::uint32_t>(raw.parity);
    counters->overrun = static_cast<std::uint32_t>(raw.overrun);
    counters->bufOverrun = static_cast<std::uint32_t>(raw.buf_overrun);
    counters->brk = static_cast<std::uint32_t>(raw.brk);
    return 0;
}

int SerialPlatform::InputQueued(int fd, int* count) { return ::ioctl(fd, TIOCINQ, count); }

int SerialPlatform::OutputQueued(int fd, int* count) { return ::ioctl(fd, TIOCOUTQ, count); }

// The counter starts at 0, and non-blocking mode lets ClearSignal return at once when nothing was
// raised.
int SerialPlatform::CreateSignal() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

int SerialPlatform::RaiseSignal(int fd) {
    const std::uint64_t one = 1;
    // A short write counts as failure; two raises before a clear leave the counter at 2, and one
    // clear resets it.
    return ::write(fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one) ? 0 : -1;
}

int SerialPlatform::ClearSignal(int fd) {
    std::uint64_t value = 0;
    // One read takes the whole counter to 0; EAGAIN means it was already clear, which counts as
    // success.
    if (::read(fd, &value, sizeof value) < 0 && errno != EAGAIN) {
        return -1;
    }
    return 0;
}

bool SerialPlatform::StartThread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error& e) {
        // std::thread throws system_error when it cannot start a thread; its code becomes errno to
        // keep the POSIX convention.
        errno = e.code().value();
        return false;
    }
}

long SerialPlatform::PageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when the value is unknown, and 4096 is used instead.
    return size > 0 ? size : 4096;
}

void* SerialPlatform::AllocatePool(std::size_t bytes) { return std::malloc(bytes); }

void SerialPlatform::FreePool(void* block, std::size_t /*bytes*/) { std::free(block); }

std::string SerialPlatform::ProgramFolder() { return process::ProgramFolder(); }

SerialPlatform& PosixSerialPlatform() {
    // A function-local static is built once, on the first call, even when threads race to it.
    static SerialPlatform platform;
    return platform;
}
