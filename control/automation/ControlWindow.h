#pragma once
// The control's "window": a message queue that any thread may post to, and
// one-shot process timers, both dispatched on the host's user-interface
// thread. The host watches Fd() (readable while a message or an expired
// timer waits) and calls Dispatch() from its event loop.
//
// Threads: Post, SetTimer and KillTimer may be called from any thread;
// Dispatch only from the host's thread, which is where every message handler
// and every timer callback runs. No lock is held while a handler or a
// callback runs, so they may post, arm and cancel freely (and Dispatch may be
// entered again from a nested event loop).

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "control/link/DeviceNotice.h"

struct PostedMessage {
    std::uint32_t message;
    DeviceNotice* notice;
    std::uint32_t length;
};

class ControlWindow {
public:
    using TimerCallback = std::function<void(std::uint32_t timerId)>;
    using MessageHandler = std::function<void(const PostedMessage&)>;

    // At most this many timers are armed at once in one window; SetTimer
    // fails beyond it. The control itself needs two.
    static constexpr std::size_t kMaxArmedTimers = 64;

    ControlWindow();
    ~ControlWindow();  // frees the notices still queued

    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // Queues a message. On true the notice belongs to the window (it is
    // handed to the handler, or freed if the window closes first); on false
    // (window closed or unusable) the caller keeps it. A status event equal
    // to the last message still waiting is taken and freed at once, not
    // queued (RepeatsWaitingEvent), so a flood of one frame queues one event.
    bool Post(std::uint32_t message, DeviceNotice* notice, std::uint32_t length);

    // Arms a one-shot timer whose callback is handed its id; returns the id
    // (unique in the process, never 0), or 0 when none could be made (or the
    // callback is empty).
    std::uint32_t SetTimer(std::uint32_t milliseconds, TimerCallback callback);
    // The same, for an action that has no use for its id.
    std::uint32_t SetTimerAction(std::uint32_t milliseconds, std::function<void()> action);

    // Cancels an armed timer, including one that has expired but not yet been
    // dispatched. False when the id names no armed timer.
    bool KillTimer(std::uint32_t timerId);

    // Readable (POLLIN) while a message or an expired timer waits; -1 when
    // the window could not get its descriptors.
    int Fd() const { return epollFd_; }

    // Handles the messages that were queued on entry, one at a time in the
    // order posted, then runs the callbacks of the timers expired by then.
    // Anything that arrives meanwhile keeps Fd() readable for the next call.
    // An exception from the handler or a callback ends the dispatch there
    // and passes on; what was not handled stays queued (or armed) and keeps
    // Fd() readable. A message handed to the handler is the handler's.
    void Dispatch(const MessageHandler& handle);

    // Refuses further posts and frees the notices still queued.
    void Close();

    // Messages waiting (for tests and diagnostics).
    std::size_t PendingMessages() const;

private:
    struct Timer {
        std::uint32_t id;
        std::chrono::steady_clock::time_point due;
        std::function<void(std::uint32_t)> callback;
    };

    class SettleOnExit;

    std::uint32_t Arm(std::uint32_t milliseconds, std::function<void(std::uint32_t)> callback);
    void SignalLocked();
    void RearmLocked();
    void DrainDescriptors();
    static void FreeNotice(DeviceNotice* notice);

    int epollFd_ = -1;
    int eventFd_ = -1;
    int timerFd_ = -1;

    mutable std::mutex mutex_;
    std::deque<PostedMessage> queue_;
    std::vector<Timer> timers_;
    bool signalled_ = false;
    bool closed_ = false;
};
