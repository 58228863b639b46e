/*
 * Splits blocks of two pages each into WriteRequest records and chains the unused ones through
 * next into a free list. Create sizes the blocks and fills the first one. Take pops a record, and
 * fills the second block only once the list is empty. Give checks that an address is a record
 * inside a block, then pushes it back.
 */
#include "control/serial/WriteRequestStore.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include "control/serial/SerialPlatform.h"

WriteRequestStore::~WriteRequestStore() { Destroy(); }

bool WriteRequestStore::Create(SerialPlatform& platform) {
    // On a first Create every block is null, so Destroy never touches the still-null platform_.
    Destroy();
    failureError_ = 0;
    platform_ = &platform;
    // With 4096-byte pages and 48-byte records, a block is 8192 bytes and holds 170 records, with
    // the last 32 bytes unused.
    blockBytes_ = 2 * static_cast<std::size_t>(platform.PageSize());
    recordsPerBlock_ = blockBytes_ / sizeof(WriteRequest);
    return recordsPerBlock_ > 0 && Grow();
}

void WriteRequestStore::Destroy() {
    for (void*& block : blocks_) {
        if (block != nullptr) {
            platform_->FreePool(block, blockBytes_);
            block = nullptr;
        }
    }
    free_ = nullptr;
}

bool WriteRequestStore::Grow() {
    for (void*& block : blocks_) {
        if (block != nullptr) {
            continue;
        }
        block = platform_->AllocatePool(blockBytes_);
        if (block == nullptr) {
            failureError_ = errno;
            return false;
        }
        auto* records = static_cast<WriteRequest*>(block);
        // Counting down pushes records[0] last, so the free list runs in address order.
        for (std::size_t i = recordsPerBlock_; i-- > 0;) {
            WriteRequest* record = new (&records[i]) WriteRequest{};
            record->next = free_;
            free_ = record;
        }
        return true;
    }
    // Both blocks are already filled; failureError_ stays 0, which tells the caller the store is
    // full.
    return false;  // all four pages in use
}

WriteRequest* WriteRequestStore::Take() {
    failureError_ = 0;
    // failureError_ is reset first so that a refusal from a full store reports 0 and not an older
    // errno.
    if (free_ == nullptr && (!Exists() || !Grow())) {
        return nullptr;
    }
    WriteRequest* record = free_;
    free_ = record->next;
    *record = WriteRequest{};
    return record;
}

bool WriteRequestStore::Owns(const WriteRequest* request) const {
    const auto address = reinterpret_cast<std::uintptr_t>(request);
    for (void* block : blocks_) {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        // The address must fall within the whole records of a block, not in the leftover tail
        // bytes, and exactly on a record's start.
        if (block != nullptr && address >= start &&
            address < start + recordsPerBlock_ * sizeof(WriteRequest) &&
            (address - start) % sizeof(WriteRequest) == 0) {
            return true;
        }
    }
    return false;
}

bool WriteRequestStore::Give(WriteRequest* request) {
    if (request == nullptr || !Owns(request)) {
        return false;
    }
    request->next = free_;
    free_ = request;
    return true;
}
