#pragma once
// The bounded store the write requests come from: two memory pages at first,
// growing once by two more, never beyond four. When it is full a request is
// refused instead of the queue growing. Not locked: the port takes and gives
// back records under its queue lock.

#include <array>
#include <cstddef>

#include "control/serial/WriteRequest.h"

class SerialPlatform;

class WriteRequestStore {
public:
    WriteRequestStore() = default;
    ~WriteRequestStore();

    WriteRequestStore(const WriteRequestStore&) = delete;
    WriteRequestStore& operator=(const WriteRequestStore&) = delete;

    // Takes the first two pages; false when they cannot be had.
    bool Create(SerialPlatform& platform);
    // Frees every page, and with them every record still handed out.
    void Destroy();
    bool Exists() const { return blocks_[0] != nullptr; }

    // The most records the store can hand out with pages of pageSize bytes;
    // no more requests than this can ever be queued at once.
    static constexpr std::size_t MostRecords(std::size_t pageSize) {
        return kBlocks * (2 * pageSize / sizeof(WriteRequest));
    }

    // A zeroed record, or nullptr when the store is full or does not exist.
    WriteRequest* Take();
    // Why the last Create or Take failed: the errno of the page allocation
    // that failed, or 0 when the store was simply full (or had no pages to
    // take from).
    int FailureError() const { return failureError_; }
    // False when the record does not belong to this store.
    bool Give(WriteRequest* request);

private:
    bool Grow();
    bool Owns(const WriteRequest* request) const;

    static constexpr std::size_t kBlocks = 2;  // two blocks of two pages each
    SerialPlatform* platform_ = nullptr;
    std::size_t blockBytes_ = 0;
    std::size_t recordsPerBlock_ = 0;
    std::array<void*, kBlocks> blocks_{};
    WriteRequest* free_ = nullptr;
    int failureError_ = 0;
};
