/*
 * Wraps SerialPlatform so serial-port tests can make chosen calls fail with a chosen errno, count
 * calls per operation, hold writes, fake modem lines and error counters, and follow the threads
 * the port starts. Most overridden calls first pass through Fails, which counts the call and
 * decides the fault under the mutex, then forward to SerialPlatform. One mutex guards the
 * counters, faults, DTR state and closed list; one condition variable wakes waiters on held writes
 * and ended threads. The destructor waits for started threads because they call into the platform
 * to their last step.
 */
#include "FaultyPlatform.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <thread>

const char* OpName(Op op) {
    switch (op) {
        case Op::Open: return "Open";
        case Op::Read: return "Read";
        case Op::Write: return "Write";
        case Op::PollRead: return "PollRead";
        case Op::PollWrite: return "PollWrite";
        case Op::PollRequests: return "PollRequests";
        case Op::GetAttributes: return "GetAttributes";
        case Op::SetAttributes: return "SetAttributes";
        case Op::Flush: return "Flush";
        case Op::TakeExclusive: return "TakeExclusive";
        case Op::RaiseModemLines: return "RaiseModemLines";
        case Op::DropModemLines: return "DropModemLines";
        case Op::GetModemLines: return "GetModemLines";
        case Op::GetErrorCounters: return "GetErrorCounters";
        case Op::InputQueued: return "InputQueued";
        case Op::CreateSignal: return "CreateSignal";
        case Op::RaiseSignal: return "RaiseSignal";
        case Op::StartThread: return "StartThread";
        case Op::AllocatePool: return "AllocatePool";
    }
    // A value outside the listed cases falls out of the switch to "?".
    return "?";
}

FaultyPlatform::FaultyPlatform() {
    timings.closeWaitMs = 3000;
    timings.startWaitMs = 3000;
}

FaultyPlatform::~FaultyPlatform() {
    // The port's threads use the platform to their last step.
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits at most ten seconds; if a thread is still running then, destruction goes on
    // regardless.
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [this] { return threadsEnded_ >= threadsStarted_; });
}

void FaultyPlatform::FailCall(Op op, int nth, int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later call replaces an earlier fault for the same op. nth 0 fails every call; otherwise
    // only the nth call fails, counted from 1 over all calls so far, including those made before
    // FailCall: FailCall(Op::Read, 3, EIO) fails the third Read alone.
    faults_[op] = {nth, error};
}

int FaultyPlatform::Calls(Op op) {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_[op];
}

bool FaultyPlatform::Fails(Op op) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count grows whether or not the call fails, so Calls reports attempts, failed ones
    // included.
    const int call = ++calls_[op];
    const auto fault = faults_.find(op);
    if (fault != faults_.end() && (fault->second.first == 0 || fault->second.first == call)) {
        errno = fault->second.second;
        return true;
    }
    return false;
}

bool FaultyPlatform::DtrRaised() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dtr_;
}

std::vector<bool> FaultyPlatform::DtrHistory() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dtrHistory_;
}

void FaultyPlatform::HoldWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    holdWrites_ = true;
}

bool FaultyPlatform::WaitUntilWriteHeld(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return writeHeld_; });
}

void FaultyPlatform::ReleaseWrites() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdWrites_ = false;
    }
    // Notified after unlocking; the held writer rechecks holdWrites_ under the lock before going
    // on.
    changed_.notify_all();
}

// count is a total since construction, not since this call: after two opens that each start two
// threads, count 4 waits for all four.
bool FaultyPlatform::WaitThreadsEnded(int count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [this, count] { return threadsEnded_ >= count; });
}

int FaultyPlatform::ThreadsEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threadsEnded_;
}

bool FaultyPlatform::WasClosed(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every fd ever closed is kept, so a number reused after its close still reads as closed.
    for (int closed : closed_) {
        if (closed == fd) {
            return true;
        }
    }
    return false;
}

int FaultyPlatform::Open(const char* path, int flags) {
    if (Fails(Op::Open)) {
        return -1;
    }
    const int fd = SerialPlatform::Open(path, flags);
    if (fd >= 0) {
        // The last device fd opened lets Poll tell a read wait on the device from other polls.
        deviceFd_ = fd;
    }
    return fd;
}

int FaultyPlatform::Close(int fd) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the real close, so WasClosed is true even if that close fails.
        closed_.push_back(fd);
    }
    return SerialPlatform::Close(fd);
}

ssize_t FaultyPlatform::Read(int fd, void* buffer, std::size_t size) {
    if (Fails(Op::Read)) {
        return -1;
    }
    const std::size_t cap = maxReadSize.load();
    // A nonzero maxReadSize caps each read: cap 1 with a 64-byte buffer reads one byte per call; 0
    // leaves the size as asked.
    return SerialPlatform::Read(fd, buffer, cap != 0 && cap < size ? cap : size);
}

ssize_t FaultyPlatform::Write(int fd, const void* buffer, std::size_t size) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // While writes are held, the writer raises writeHeld_ for WaitUntilWriteHeld and sleeps
        // until ReleaseWrites; the fault check runs only after release.
        if (holdWrites_) {
            writeHeld_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !holdWrites_; });
            writeHeld_ = false;
        }
    }
    if (Fails(Op::Write)) {
        return -1;
    }
    return SerialPlatform::Write(fd, buffer, size);
}

int FaultyPlatform::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    Op op = Op::PollRequests;
    // With more than one pollfd, a POLLOUT request in the second slot counts as PollWrite and the
    // device fd there as PollRead; every other poll, single-fd ones included, counts as
    // PollRequests.
    if (count > 1 && (fds[1].events & POLLOUT) != 0) {
        op = Op::PollWrite;
    } else if (count > 1 && fds[1].fd == deviceFd_.load()) {
        op = Op::PollRead;
    }
    if (Fails(op)) {
        return -1;
    }
    return SerialPlatform::Poll(fds, count, timeoutMs);
}

int FaultyPlatform::GetAttributes(int fd, termios* attributes) {
    return Fails(Op::GetAttributes) ? -1 : SerialPlatform::GetAttributes(fd, attributes);
}

int FaultyPlatform::SetAttributes(int fd, const termios* attributes) {
    return Fails(Op::SetAttributes) ? -1 : SerialPlatform::SetAttributes(fd, attributes);
}

int FaultyPlatform::Flush(int fd, int queues) {
    return Fails(Op::Flush) ? -1 : SerialPlatform::Flush(fd, queues);
}

int FaultyPlatform::TakeExclusive(int fd) {
    return Fails(Op::TakeExclusive) ? -1 : SerialPlatform::TakeExclusive(fd);
}

int FaultyPlatform::RaiseModemLines(int fd, int lines) {
    if (Fails(Op::RaiseModemLines)) {
        return -1;
    }
    // With modemLines off the real lines change; with it on, only DTR is tracked and other lines
    // are accepted with no effect.
    if (!modemLines) {
        return SerialPlatform::RaiseModemLines(fd, lines);
    }
    if ((lines & TIOCM_DTR) != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        dtr_ = true;
        // Every raise and drop is kept in order: one raise then one drop gives [true, false].
        dtrHistory_.push_back(true);
    }
    return 0;
}

int FaultyPlatform::DropModemLines(int fd, int lines) {
    if (Fails(Op::DropModemLines)) {
        return -1;
    }
    if (!modemLines) {
        return SerialPlatform::DropModemLines(fd, lines);
    }
    if ((lines & TIOCM_DTR) != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        dtr_ = false;
        dtrHistory_.push_back(false);
    }
    return 0;
}

int FaultyPlatform::GetModemLines(int fd, int* lines) {
    if (Fails(Op::GetModemLines)) {
        return -1;
    }
    // Scripted lines always read DSR and CTS up, whatever DTR holds.
    if (!modemLines) {
        return SerialPlatform::GetModemLines(fd, lines);
    }
    *lines = TIOCM_DSR | TIOCM_CTS;
    return 0;
}

int FaultyPlatform::GetErrorCounters(int fd, LineErrorCounters* counters) {
    if (Fails(Op::GetErrorCounters)) {
        return -1;
    }
    if (!modemLines) {
        return SerialPlatform::GetErrorCounters(fd, counters);
    }
    *counters = LineErrorCounters{};
    // Only the frame count is scripted; every other counter reads zero from the value-initialised
    // struct.
    counters->frame = frameErrors.load();
    return 0;
}

int FaultyPlatform::InputQueued(int fd, int* count) {
    if (Fails(Op::InputQueued)) {
        return -1;
    }
    // A negative inputQueued defers to the real query; zero or more is reported as the queued byte
    // count.
    const int scripted = inputQueued.load();
    if (scripted >= 0) {
        *count = scripted;
        return 0;
    }
    return SerialPlatform::InputQueued(fd, count);
}

int FaultyPlatform::CreateSignal() {
    return Fails(Op::CreateSignal) ? -1 : SerialPlatform::CreateSignal();
}

int FaultyPlatform::RaiseSignal(int fd) {
    return Fails(Op::RaiseSignal) ? -1 : SerialPlatform::RaiseSignal(fd);
}

bool FaultyPlatform::StartThread(std::function<void()> body) {
    if (Fails(Op::StartThread)) {
        return false;
    }
    bool writer = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only starts that passed Fails are counted, so a scripted StartThread failure does not
        // shift which thread counts as the writer.
        ++threadsStarted_;
        writer = threadsStarted_ % 2 == 0;  // each open starts the reader, then the writer
    }
    return SerialPlatform::StartThread([this, writer, body = std::move(body)]() mutable {
        // A reader waits threadStartDelayMs and a writer that plus writerStartDelayMs: 10 and 50
        // give 10 ms and 60 ms.
        const int delay = threadStartDelayMs.load() + (writer ? writerStartDelayMs.load() : 0);
        if (delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        body();
        body = nullptr;  // lets go of the port's state before counting the end
        // Notified under the lock: once a waiter sees the count, this
        // thread touches the platform no more.
        std::lock_guard<std::mutex> lock(mutex_);
        ++threadsEnded_;
        changed_.notify_all();
    });
}

// An unset pageSize defers to the real page size; a set one is returned as it is.
long FaultyPlatform::PageSize() { return pageSize ? *pageSize : SerialPlatform::PageSize(); }

void* FaultyPlatform::AllocatePool(std::size_t bytes) {
    return Fails(Op::AllocatePool) ? nullptr : SerialPlatform::AllocatePool(bytes);
}

std::string FaultyPlatform::ProgramFolder() {
    // An empty programFolder falls back to the real folder.
    return programFolder.empty() ? SerialPlatform::ProgramFolder() : programFolder;
}
