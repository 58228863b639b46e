/*
 * Keeps the requests in a doubly linked list between two sentinel records taken from the store,
 * with every change made under one mutex. Add links a new record just before the tail sentinel,
 * Oldest reads the record just after the head sentinel, and Remove unlinks a record and hands it
 * back to the store. CreateStore must succeed before Start. Drop clears both sentinels, and after
 * that Add answers NoQueue.
 */
#include "control/serial/WriteQueue.h"

#include "control/serial/SerialPlatform.h"

bool WriteQueue::CreateStore(int& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (store_.Create(platform_)) {
        return true;
    }
    // The errno is read before Destroy so that the failure's cause is kept; Destroy then leaves
    // the store with no pages, so Exists is false.
    error = store_.FailureError();
    store_.Destroy();
    return false;
}

void WriteQueue::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Relies on CreateStore having succeeded; the two sentinels are store records that are never
    // handed out as requests.
    WriteRequest* head = store_.Take();
    WriteRequest* tail = store_.Take();
    head->next = tail;
    tail->previous = head;
    head_ = head;
    tail_ = tail;
}

void WriteQueue::Drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    head_ = nullptr;
    tail_ = nullptr;
    store_.Destroy();
}

WriteRequest* WriteQueue::Oldest() {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteRequest* request = head_->next;
    // An empty queue is one where the head sentinel links straight to the tail sentinel.
    return request == tail_ ? nullptr : request;
}

bool WriteQueue::Remove(WriteRequest* request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The record is unlinked even when Give then refuses it.
    request->previous->next = request->next;
    request->next->previous = request->previous;
    return store_.Give(request);
}

WriteQueue::Added WriteQueue::Add(std::int32_t kind, const std::uint8_t* data, std::int32_t length,
                                  std::uint8_t byte, int& storeError) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null head means the writer has not yet called Start, or has already called Drop.
    if (head_ == nullptr) {
        return Added::NoQueue;
    }
    WriteRequest* request = store_.Take();
    if (request == nullptr) {
        storeError = store_.FailureError();
        return Added::Full;
    }
    request->kind = kind;
    request->length = length;
    request->byte = byte;
    request->data = data;
    // Inserting before the tail sentinel keeps the newest request last, so Oldest returns the
    // requests in the order they were queued.
    request->previous = tail_->previous;
    request->next = tail_;
    tail_->previous->next = request;
    tail_->previous = request;
    return Added::Queued;
}

void WriteQueue::CloseRequestSignal() {
    // The exchange means only the first call closes the descriptor; any later call sees -1.
    const int signal = requestSignal_.exchange(-1);
    if (signal >= 0) {
        platform_.Close(signal);
    }
}
