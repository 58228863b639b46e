/*
 * Keeps the state of one open and close of the port. BeginOpen marks both threads pending, and
 * each thread clears its bit in ThreadStarted and its running flag in ThreadEnded. BeginClose lets
 * just one caller take the close on. The Wait methods let the owner's thread and the two threads
 * block on one another through changed_, with time limits on all of them except WaitForWriteQueue.
 */
#include "control/serial/PortLife.h"

void PortLife::BeginOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    stopping_ = false;
    startPending_ = kWriterPending | kReaderPending;
    // Marked running before the reader is spawned, so WaitForStart does not take a reader that has
    // not started yet for one that gave up.
    readerRunning_ = true;
}

bool PortLife::AdmitWriter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_.load()) {
        writerRunning_ = true;
    }
    return writerRunning_;
}

void PortLife::WaitForStart(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [this] {
        // With startPending_ at 3 (both pending), the wait ends when both bits are cleared, when
        // the port closes, or when a thread still pending has its running flag false, meaning it
        // ended without starting.
        return startPending_ == 0 || !open_.load() || ((startPending_ & kWriterPending) != 0 && !writerRunning_) ||
               ((startPending_ & kReaderPending) != 0 && !readerRunning_);
    });
}

bool PortLife::BeginClose() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_.load()) {
        return false;
    }
    open_ = false;
    closing_ = true;
    return true;
}

void PortLife::WaitForCloseElsewhere(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return !closing_; });
}

void PortLife::RaiseStop() {
    {
        // Set under the lock, so that a thread about to wait sees it or is
        // woken.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

bool PortLife::WaitForThreadsToEnd(PortThread who, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, wait, [this, who] {
        // For the Reader only the writer must have ended, for the Writer only the reader, and for
        // the Owner both.
        return (who == PortThread::Reader || !readerRunning_) && (who == PortThread::Writer || !writerRunning_);
    });
}

void PortLife::ClearStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

void PortLife::CloseFinished() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = false;
    }
    changed_.notify_all();
}

void PortLife::ThreadStarted(std::int32_t pendingBit) {
    // One atomic operation: both threads may clear their bits at once.
    threadsPending_.fetch_and(~pendingBit);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        startPending_ &= ~pendingBit;
    }
    changed_.notify_all();
}

void PortLife::ThreadEnded(PortThread who) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (who == PortThread::Reader) {
            readerRunning_ = false;
        } else {
            writerRunning_ = false;
        }
    }
    changed_.notify_all();
}

bool PortLife::WaitForWriteQueue() {
    std::unique_lock<std::mutex> lock(mutex_);
    // No time limit: only the writer's ThreadStarted or RaiseStop ends this wait, and both of them
    // notify.
    changed_.wait(lock, [this] { return (startPending_ & kWriterPending) == 0 || stopping_.load(); });
    return !stopping_.load();
}
