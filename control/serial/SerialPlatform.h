#pragma once
// The narrow seam between the serial layer and the operating system.
//
// SerialPlatform itself is the POSIX realisation: every operation is a thin
// wrapper over one system call and reports failure the POSIX way (-1 with
// errno set, or false with errno set). A test derives from it, overrides the
// one operation it wants to fail or observe, and hands the object to the
// SerialPort it makes, or to the CDeviceLink that makes the port. There is no
// process-wide platform: each port uses the one it was given, so ports with
// different platforms live side by side.
//
// A platform must outlive every SerialPort made with it and those ports'
// threads, which may still be finishing after ClosePort gave up on them.
//
// The time limits the serial layer works with live here too, so that a test
// can shorten them instead of sleeping through them.

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Time limits in milliseconds.
struct SerialTimings {
    int readerWakeMs = 2000;   // the reader's status checks while the line is quiet
    int writerWakeMs = 500;    // the writer's idle wake-up
    int closeWaitMs = 20000;   // how long ClosePort waits for the threads to end
    int startWaitMs = 5000;    // how long OpenPort waits for the threads to start
};

// The line-error counters of a serial device (TIOCGICOUNT).
struct LineErrorCounters {
    std::uint32_t frame = 0;
    std::uint32_t parity = 0;
    std::uint32_t overrun = 0;      // the UART's own overrun
    std::uint32_t bufOverrun = 0;   // the driver's input buffer overflowed
    std::uint32_t brk = 0;
};

class SerialPlatform {
public:
    SerialPlatform() = default;
    virtual ~SerialPlatform();

    SerialPlatform(const SerialPlatform&) = delete;
    SerialPlatform& operator=(const SerialPlatform&) = delete;

    SerialTimings timings;

    // The device.
    virtual int Open(const char* path, int flags);
    virtual int Close(int fd);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs);
    virtual int GetAttributes(int fd, termios* attributes);
    virtual int SetAttributes(int fd, const termios* attributes);  // TCSANOW
    virtual int Flush(int fd, int queues);                         // tcflush
    virtual int TakeExclusive(int fd);                             // TIOCEXCL, flock
    virtual int GiveUpExclusive(int fd);                           // TIOCNXCL
    virtual int RaiseModemLines(int fd, int lines);                // TIOCMBIS
    virtual int DropModemLines(int fd, int lines);                 // TIOCMBIC
    virtual int GetModemLines(int fd, int* lines);                 // TIOCMGET
    virtual int GetErrorCounters(int fd, LineErrorCounters* counters);  // TIOCGICOUNT
    virtual int InputQueued(int fd, int* count);                   // TIOCINQ
    virtual int OutputQueued(int fd, int* count);                  // TIOCOUTQ

    // Signals between threads: a descriptor that polls readable once raised
    // until cleared (an eventfd).
    virtual int CreateSignal();
    virtual int RaiseSignal(int fd);
    virtual int ClearSignal(int fd);

    // Threads start detached; false (errno set) when the thread could not be
    // started.
    virtual bool StartThread(std::function<void()> body);

    // Memory for the write-request store.
    virtual long PageSize();
    virtual void* AllocatePool(std::size_t bytes);
    virtual void FreePool(void* block, std::size_t bytes);

    // The folder of the running program, with a trailing '/'; empty if
    // unknown. process::ProgramFolder, overridable so that a test can put
    // its port names elsewhere.
    virtual std::string ProgramFolder();
};

// The POSIX platform with the ordinary time limits: what a port or a link
// uses when it is given none. One object for the process; it holds no state
// of its own, so every port may share it.
SerialPlatform& PosixSerialPlatform();
