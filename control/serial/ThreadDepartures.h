#pragma once
// Counts the port's threads that may still hold its shared state. A thread
// lets go of the state first and says so here after, so the owner, once
// WaitForAll returns true, holds the last reference and the state ends on
// its thread. Shared by the state and its threads; it outlives both.

#include <chrono>
#include <condition_variable>
#include <mutex>

class ThreadDepartures {
public:
    void Arrived() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++holding_;
    }
    void Left() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --holding_;
        }
        gone_.notify_all();
    }
    // False when a thread still holds the state after `wait`.
    bool WaitForAll(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        return gone_.wait_for(lock, wait, [this] { return holding_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable gone_;
    int holding_ = 0;
};
