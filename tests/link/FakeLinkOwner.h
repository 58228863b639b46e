#pragma once
// A LinkOwner for tests and benchmarks: keeps a copy of every posted message
// (freeing the notice as the control would), and arms timers that only fire
// when the test says so.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "control/link/LinkOwner.h"

struct PostedMessage {
    std::uint32_t message;
    std::int32_t code;
    std::string data;  // the payload copy, `length` bytes
    bool terminated;   // the copy has a NUL after its length bytes
    std::chrono::steady_clock::time_point at;
    std::int32_t osError;  // beside an error text
};

class FakeLinkOwner : public LinkOwner {
public:
    bool PostDeviceMessage(std::uint32_t message, DeviceNotice* notice, std::uint32_t length) override {
        if (refusePosts) return false;
        const auto* bytes = static_cast<const char*>(notice->data);
        PostedMessage posted{message, notice->code, std::string(bytes, length), bytes[length] == '\0',
                             std::chrono::steady_clock::now(), notice->osError};
        std::free(notice->data);
        std::free(notice);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.push_back(std::move(posted));
        }
        changed_.notify_all();
        return true;
    }

    std::uint32_t SetTimer(std::uint32_t milliseconds, TimerCallback callback) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint32_t id = nextTimerId_++;
        timers_[id] = Timer{milliseconds, callback};
        lastCallback_ = callback;
        return id;
    }

    std::uint32_t SetTimerAction(std::uint32_t milliseconds, std::function<void()> action) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint32_t id = nextTimerId_++;
        actions_[id] = Action{milliseconds, std::move(action)};
        return id;
    }

    bool KillTimer(std::uint32_t timerId) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (actions_.erase(timerId) == 1) return true;
        ++killCalls_;
        return timers_.erase(timerId) == 1;
    }

    // Runs the timer actions armed now, as the owner's thread would once they
    // fell due; returns how many ran.
    int RunTimerActions() {
        std::map<std::uint32_t, Action> due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            due.swap(actions_);
        }
        for (auto& [id, action] : due) action.action();
        return static_cast<int>(due.size());
    }

    std::size_t ArmedTimerActions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return actions_.size();
    }

    // Fires an armed timer as the owner's thread would; false when it is not
    // armed (cancelled or already fired).
    bool FireTimer(std::uint32_t timerId) {
        TimerCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = timers_.find(timerId);
            if (found == timers_.end()) return false;
            callback = found->second.callback;
            timers_.erase(found);
        }
        callback(timerId);
        return true;
    }

    // Calls the most recently given timer callback with any id, as a timer
    // would that fell due just while it was being cancelled.
    void InvokeLastCallback(std::uint32_t timerId) {
        TimerCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            callback = lastCallback_;
        }
        if (callback != nullptr) callback(timerId);
    }

    // The armed timers: id -> milliseconds.
    std::map<std::uint32_t, std::uint32_t> ArmedTimers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::map<std::uint32_t, std::uint32_t> armed;
        for (const auto& [id, timer] : timers_) armed[id] = timer.milliseconds;
        return armed;
    }

    std::vector<PostedMessage> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

    // Waits until at least `count` messages have been posted; false on time-out.
    bool WaitForMessages(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return messages_.size() >= count; });
    }

    int KillCalls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return killCalls_;
    }

    // Waits until the messages posted so far satisfy `done`; false on time-out.
    template <typename Predicate>
    bool WaitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done(messages_); });
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.clear();
    }

    bool refusePosts = false;

private:
    struct Timer {
        std::uint32_t milliseconds;
        TimerCallback callback;
    };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PostedMessage> messages_;
    std::map<std::uint32_t, Timer> timers_;
    struct Action {
        std::uint32_t milliseconds;
        std::function<void()> action;
    };
    std::map<std::uint32_t, Action> actions_;
    TimerCallback lastCallback_ = nullptr;
    std::uint32_t nextTimerId_ = 1;
    int killCalls_ = 0;
};
