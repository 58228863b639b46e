#pragma once
// Whether the port is open, opening or closing, and which of its threads
// run: what the owner's thread and the two threads wait on one another for.
// Everything here is guarded by one lock and announced on one condition
// variable; the flags other threads only glance at are atomics as well.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

enum class PortThread { Owner, Reader, Writer };

// Bits of SerialPort::ThreadsPending.
inline constexpr std::int32_t kWriterPending = 1;
inline constexpr std::int32_t kReaderPending = 2;

class PortLife {
public:
    bool IsOpen() const { return open_.load(); }
    // The stop signal is raised: the threads are to end.
    bool Stopping() const { return stopping_.load(); }
    // The threads that have never run yet, since the port was made.
    std::int32_t ThreadsPending() const { return threadsPending_.load(); }

    // --- opening (the owner's thread) ------------------------------------------
    // The port counts as open from here, so that a fatal problem while the
    // threads start closes it through the ordinary path; the reader is about
    // to start.
    void BeginOpen();
    // The writer is about to start, unless the port was closed meanwhile
    // (the reader met a fatal problem): false then.
    bool AdmitWriter();
    // Waits (bounded) until both threads run, one of them has given up, or
    // the port has been closed.
    void WaitForStart(std::chrono::milliseconds wait);

    // --- closing (whichever thread closes) -------------------------------------
    // True for the one caller that takes the close on.
    bool BeginClose();
    // Waits (bounded) for a close under way on another thread to finish.
    void WaitForCloseElsewhere(std::chrono::milliseconds wait);
    // Wakes every thread waiting here; the caller raises the stop signal.
    void RaiseStop();
    // Waits (bounded) until the threads other than `who` have ended.
    bool WaitForThreadsToEnd(PortThread who, std::chrono::milliseconds wait);
    void ClearStop();
    void CloseFinished();

    // --- the threads -------------------------------------------------------------
    void ThreadStarted(std::int32_t pendingBit);
    void ThreadEnded(PortThread who);
    // The reader's wait for the writer's queue: the owner may answer what it
    // is handed with a reply queued at once, so nothing is delivered before
    // the queue exists. False when the port stops first.
    bool WaitForWriteQueue();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> open_{false};
    std::atomic<bool> stopping_{false};
    bool closing_ = false;
    bool readerRunning_ = false;
    bool writerRunning_ = false;
    // The pending bits of the current open only, which the open waits on.
    std::int32_t startPending_ = 0;
    std::atomic<std::int32_t> threadsPending_{kWriterPending | kReaderPending};
};
