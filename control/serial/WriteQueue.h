#pragma once
// The writer's queue: the requests in the order queued, the bounded store
// they come from, and the signal that wakes the writer.
//
// The writer makes the store when it starts and drops it when it ends; no
// queue means the port is not open, or is opening or closing. Every change of
// the links and the store happens under the lock. Only the writer unlinks: a
// request stays linked while it is written, and Add touches nothing but the
// links. The signal is made once, on the writer's first start, and kept for
// later opens; it outlives the writer so that a late Add never raises a
// descriptor that has been closed (and perhaps reused).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "control/serial/WriteRequestStore.h"

class SerialPlatform;

class WriteQueue {
public:
    explicit WriteQueue(SerialPlatform& platform) : platform_(platform) {}

    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // --- the writer ----------------------------------------------------------------
    // Makes the store; false, with the errno of the allocation that failed
    // (0 if none did) in `error`, when it cannot be had.
    bool CreateStore(int& error);
    // The queue exists, empty, from here on.
    void Start();
    // No queue from here on; the requests still in it go with the store.
    void Drop();
    // The oldest request, or nullptr when none waits.
    WriteRequest* Oldest();
    // Unlinks a written request and gives it back; false when it is not the
    // store's.
    bool Remove(WriteRequest* request);

    // --- any thread ------------------------------------------------------------------
    enum class Added { NoQueue, Queued, Full };
    // Full: the store is full or could not grow; storeError is then the
    // errno of the allocation that failed, or 0.
    Added Add(std::int32_t kind, const std::uint8_t* data, std::int32_t length, std::uint8_t byte,
              int& storeError);

    // The signal that wakes the writer; -1 before the writer first made it.
    int RequestSignal() const { return requestSignal_.load(); }
    void KeepRequestSignal(int signal) { requestSignal_ = signal; }
    // When the port's state ends.
    void CloseRequestSignal();

private:
    SerialPlatform& platform_;

    std::mutex mutex_;
    WriteRequestStore store_;
    WriteRequest* head_ = nullptr;  // sentinels; null when there is no queue
    WriteRequest* tail_ = nullptr;

    std::atomic<int> requestSignal_{-1};
};
