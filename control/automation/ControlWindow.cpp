#include "control/automation/ControlWindow.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "control/automation/EventCoalescing.h"

namespace {

// Timer ids are unique in the process, as a link may hold a stale id after
// its timer fired and must never cancel someone else's timer with it.
std::atomic<std::uint32_t> g_nextTimerId{1};

std::uint32_t NewTimerId() {
    for (;;) {
        const std::uint32_t id = g_nextTimerId.fetch_add(1);
        if (id != 0) return id;
    }
}

timespec ToTimespec(std::chrono::steady_clock::time_point t) {
    // steady_clock is CLOCK_MONOTONIC, the clock of the timer descriptor.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    if (ts.tv_sec == 0 && ts.tv_nsec == 0) ts.tv_nsec = 1;  // zero would disarm
    return ts;
}

}  // namespace

ControlWindow::ControlWindow() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    bool ok = epollFd_ >= 0 && eventFd_ >= 0 && timerFd_ >= 0;
    for (int fd : {eventFd_, timerFd_}) {
        if (!ok) break;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ok = epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) == 0;
    }
    if (!ok) {
        // Without its descriptors the window accepts nothing; posts and
        // timers fail and the caller sees it in their results.
        for (int* fd : {&epollFd_, &eventFd_, &timerFd_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        closed_ = true;
    }
}

ControlWindow::~ControlWindow() {
    Close();
    for (int fd : {epollFd_, eventFd_, timerFd_}) {
        if (fd >= 0) ::close(fd);
    }
}

void ControlWindow::FreeNotice(DeviceNotice* notice) {
    if (notice == nullptr) return;
    std::free(notice->data);
    std::free(notice);
}

void ControlWindow::Close() {
    std::deque<PostedMessage> leftovers;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        leftovers.swap(queue_);
        timers_.clear();
    }
    for (const PostedMessage& m : leftovers) FreeNotice(m.notice);
}

std::size_t ControlWindow::PendingMessages() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ControlWindow::SignalLocked() {
    if (signalled_) return;
    const std::uint64_t one = 1;
    if (::write(eventFd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) signalled_ = true;
}

void ControlWindow::RearmLocked() {
    itimerspec spec{};  // all zero: disarmed
    if (!timers_.empty()) {
        const auto earliest = std::min_element(timers_.begin(), timers_.end(),
                                               [](const Timer& a, const Timer& b) { return a.due < b.due; });
        spec.it_value = ToTimespec(earliest->due);
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

bool ControlWindow::Post(std::uint32_t message, DeviceNotice* notice, std::uint32_t length) {
    const PostedMessage posted{message, notice, length};
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (queue_.empty() || !RepeatsWaitingEvent(queue_.back(), posted)) {
            queue_.push_back(posted);
            SignalLocked();
            return true;
        }
    }
    FreeNotice(notice);  // the same status event waits already
    return true;
}

std::uint32_t ControlWindow::SetTimer(std::uint32_t milliseconds, TimerCallback callback) {
    if (!callback) return 0;
    return Arm(milliseconds, std::move(callback));
}

std::uint32_t ControlWindow::SetTimerAction(std::uint32_t milliseconds, std::function<void()> action) {
    if (!action) return 0;
    return Arm(milliseconds, [action = std::move(action)](std::uint32_t) { action(); });
}

std::uint32_t ControlWindow::Arm(std::uint32_t milliseconds, std::function<void(std::uint32_t)> callback) {
    std::lock_guard lock(mutex_);
    if (closed_ || timers_.size() >= kMaxArmedTimers) return 0;
    const std::uint32_t id = NewTimerId();
    timers_.push_back(
        Timer{id, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), std::move(callback)});
    RearmLocked();
    return id;
}

bool ControlWindow::KillTimer(std::uint32_t timerId) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == timerId; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    RearmLocked();
    return true;
}

void ControlWindow::DrainDescriptors() {
    std::uint64_t count = 0;
    if (::read(eventFd_, &count, sizeof count) < 0) {
        // EAGAIN: nothing was signalled; nothing to do.
    }
    if (::read(timerFd_, &count, sizeof count) < 0) {
        // EAGAIN: the timer has not expired since it was last armed.
    }
}

// However a dispatch ends (a handler or callback may throw), what is left
// must still wake the host: the event descriptor raised while messages wait
// and the timer descriptor armed for the earliest timer. Dispatch drained
// both on entry, so without this the rest would wait for ever.
class ControlWindow::SettleOnExit {
public:
    explicit SettleOnExit(ControlWindow& window) : window_(window) {}
    ~SettleOnExit() {
        std::lock_guard lock(window_.mutex_);
        if (window_.closed_) return;
        if (!window_.queue_.empty()) window_.SignalLocked();
        window_.RearmLocked();
    }
    SettleOnExit(const SettleOnExit&) = delete;
    SettleOnExit& operator=(const SettleOnExit&) = delete;

private:
    ControlWindow& window_;
};

void ControlWindow::Dispatch(const MessageHandler& handle) {
    std::size_t budget = 0;
    std::chrono::steady_clock::time_point now;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        DrainDescriptors();
        signalled_ = false;
        budget = queue_.size();
        now = std::chrono::steady_clock::now();
    }
    const SettleOnExit settle(*this);

    // Messages first, one at a time, in the order posted.
    for (; budget > 0; --budget) {
        PostedMessage m{};
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            m = queue_.front();
            queue_.pop_front();
        }
        handle(m);
    }

    // Then the timers that had expired on entry, earliest first. One at a
    // time, so that a callback cancelling another timer is honoured.
    for (;;) {
        std::uint32_t id = 0;
        std::function<void(std::uint32_t)> callback;
        {
            std::lock_guard lock(mutex_);
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->due <= now && (due == timers_.end() || it->due < due->due)) due = it;
            }
            if (due == timers_.end()) break;
            id = due->id;
            callback = std::move(due->callback);
            timers_.erase(due);
        }
        callback(id);
    }
}
