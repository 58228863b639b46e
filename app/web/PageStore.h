#pragma once
#include <memory>
#include <mutex>
#include <string>

// The current page response, an immutable snapshot: a rebuild replaces the
// pointer whole, and a connection keeps the snapshot it took when it was
// accepted, so no connection ever reads a page that is being replaced.
class PageStore {
public:
    using Snapshot = std::shared_ptr<const std::string>;

    // Null until the first page is set.
    Snapshot Get() const {
        std::lock_guard lock(mutex_);
        return snapshot_;
    }
    void Set(Snapshot snapshot) {
        std::lock_guard lock(mutex_);
        snapshot_.swap(snapshot);
        // The old snapshot is released after the lock, by `snapshot`.
    }

private:
    mutable std::mutex mutex_;
    Snapshot snapshot_;
};
