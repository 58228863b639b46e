/*
 * Runs one epoll loop over the listener, an eventfd that RequestStop writes to, and every accepted
 * PageConnection. Each wake-up accepts waiting clients, advances the connections whose sockets are
 * ready, then expires drain deadlines and any pause in accepting. Connections are kept in a map by
 * descriptor, in a list from longest idle to most recently active, and in a FIFO of drain timers
 * that carry a serial. Each kept connection holds one unit of the shared budget, which is given
 * back when it is dropped or when everything is closed.
 */
#include "app/web/ServerLoop.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "app/files/UserError.h"

namespace {

constexpr int kMaxEvents = 256;
// Bounds the accepts per wake-up, so a burst of clients does not hold up connections that are
// already open.
constexpr int kMaxAcceptsPerWakeUp = 128;
// One discard buffer serves every connection, since they are all advanced one at a time on the
// loop's thread.
constexpr std::size_t kScratchBytes = 64 * 1024;
// How long accepting pauses when not even the spare descriptor can be had.
constexpr std::chrono::milliseconds kAcceptPause{100};

// A descriptor held in reserve: freeing it lets one accept succeed while the process is out of
// descriptors.
UniqueFd OpenSpare() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

bool Control(int epoll, int op, int fd, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return ::epoll_ctl(epoll, op, fd, &event) == 0;
}

}  // namespace

// A cap of 0 is raised to 1, so a newcomer can still take the place of the connection idle
// longest.
ServerLoop::ServerLoop(UniqueFd listener, const PageStore& page, const ConnectionLimits& limits,
                       std::size_t maxConnections, DescriptorBudget& budget)
    : listener_(std::move(listener)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      spare_(OpenSpare()),
      page_(page),
      limits_(limits),
      maxConnections_(std::max<std::size_t>(maxConnections, 1)),
      budget_(budget),
      scratch_(kScratchBytes) {
    // Failing to open the epoll set, the eventfd or the spare, or to register the eventfd or the
    // listener for input, throws with errno's text.
    if (!epoll_ || !wake_ || !spare_ || !Control(epoll_.Get(), EPOLL_CTL_ADD, wake_.Get(), EPOLLIN) ||
        !Control(epoll_.Get(), EPOLL_CTL_ADD, listener_.Get(), EPOLLIN)) {
        throw UserError(std::string("Could not start the page server. ") + std::strerror(errno) + ".");
    }
}

ServerLoop::~ServerLoop() { CloseAll(); }

void ServerLoop::RequestStop() {
    const std::uint64_t one = 1;
    // The value written only makes the eventfd readable, which wakes epoll_wait in Run.
    [[maybe_unused]] const ssize_t n = ::write(wake_.Get(), &one, sizeof one);
}

void ServerLoop::Run() {
    std::array<epoll_event, kMaxEvents> events{};
    bool stopping = false;
    while (!stopping) {
        // The timeout is the nearest drain deadline or accept resumption, or no limit when there
        // is neither.
        const int count = ::epoll_wait(epoll_.Get(), events.data(), kMaxEvents, WaitTimeoutMs(Clock::now()));
        // An interrupted wait falls through with a count of -1: no event is handled, but timers
        // still expire. Any other error ends the loop.
        if (count < 0 && errno != EINTR) break;
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == wake_.Get()) {
                // The stop is noted, but the rest of this batch is still handled before the loop
                // ends and closes everything.
                stopping = true;
            } else if (fd == listener_.Get()) {
                AcceptWaiting(now);
            } else {
                Serve(fd, now);
            }
        }
        ExpireTimers(now);
    }
    CloseAll();
}

void ServerLoop::AcceptWaiting(Clock::time_point now) {
    for (int i = 0; i < kMaxAcceptsPerWakeUp; ++i) {
        const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            switch (errno) {
                case EAGAIN:
#if EAGAIN != EWOULDBLOCK
                case EWOULDBLOCK:
#endif
                    return;
                // Out of descriptors: one waiting client is accepted and closed using the spare's
                // slot, so it does not stay queued and keep waking the loop. If no spare could be
                // reopened, accepting pauses.
                case EMFILE:
                case ENFILE:
                    RefuseOneForLackOfDescriptors();
                    if (!spare_) {
                        PauseAccepting(now);
                        return;
                    }
                    continue;
                case ENOBUFS:
                case ENOMEM:
                    PauseAccepting(now);
                    return;
                // Any other failure concerns only that one client, so the next one is tried.
                default:  // the client gave up before the accept, and the like
                    continue;
            }
        }
        Entry entry;
        entry.connection = std::make_unique<PageConnection>(UniqueFd(fd), page_.Get(), limits_);
        entry.serial = nextSerial_++;
        // Advanced once at once, so the page goes out with the accept. A client whose whole
        // request came already may be finished here, and then it never takes a place or a budget
        // unit.
        const bool alive = entry.connection->Advance(now, scratch_);
        if (!alive) continue;
        // Only a connection that stays takes a place: one whose request came
        // whole with the accept is already over.
        if (connections_.size() >= maxConnections_) CloseIdleLongest();
        if (!budget_.TryTake()) {
            // The other servers hold the rest of the budget.
            CloseIdleLongest();
            if (!budget_.TryTake()) {
                entry.connection->Close(scratch_);
                continue;
            }
        }
        // A newcomer is the most recently active connection, so it goes to the back of the idle
        // list.
        entry.idlePlace = byIdleTime_.insert(byIdleTime_.end(), fd);
        auto [it, inserted] = connections_.insert_or_assign(fd, std::move(entry));
        // Registered with epoll for the events the connection now waits for; a failed registration
        // drops it again.
        Update(fd, it->second, true, true);
    }
}

// Out of descriptors: frees the spare one, takes the waiting connection with
// it, closes that at once and takes the spare back.
void ServerLoop::RefuseOneForLackOfDescriptors() {
    // The spare is closed first so that accept4 has a free descriptor. If reopening it fails,
    // spare_ stays empty, and AcceptWaiting then pauses.
    spare_.Reset();
    const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    spare_ = OpenSpare();
}

// Takes the listener out of the epoll set for a moment, so that a connection
// that cannot be accepted does not make the loop spin.
void ServerLoop::PauseAccepting(Clock::time_point now) {
    // A pause already running is not extended.
    if (resumeAcceptingAt_) return;
    Control(epoll_.Get(), EPOLL_CTL_DEL, listener_.Get(), 0);
    resumeAcceptingAt_ = now + kAcceptPause;
}

void ServerLoop::ResumeAccepting() {
    // A spare lost earlier is tried again before accepting resumes.
    if (!spare_) spare_ = OpenSpare();
    resumeAcceptingAt_.reset();
    Control(epoll_.Get(), EPOLL_CTL_ADD, listener_.Get(), EPOLLIN);
}

void ServerLoop::Serve(int fd, Clock::time_point now) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    Entry& entry = it->second;
    // Any event moves the connection to the back of the idle list, so the front is the one that
    // has been quiet longest.
    byIdleTime_.splice(byIdleTime_.end(), byIdleTime_, entry.idlePlace);
    const bool alive = entry.connection->Advance(now, scratch_);
    Update(fd, entry, alive, false);
}

void ServerLoop::Update(int fd, Entry& entry, bool alive, bool added) {
    if (!alive) {
        Drop(connections_.find(fd));  // its socket is closed, which also leaves the epoll set
        return;
    }
    PageConnection& connection = *entry.connection;
    const std::uint32_t events = connection.Events();
    // epoll_ctl is called only for a new connection or when the events it waits for have changed.
    if (added || events != entry.events) {
        if (!Control(epoll_.Get(), added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, events)) {
            Drop(connections_.find(fd));
            return;
        }
        entry.events = events;
    }
    // Each connection queues one drain timer. Every deadline is the loop's current time plus the
    // same drain time, so the deque stays in deadline order.
    if (connection.Draining() && !entry.timed) {
        drainTimers_.push_back({connection.DrainDeadline(), fd, entry.serial});
        entry.timed = true;
    }
}

void ServerLoop::ExpireTimers(Clock::time_point now) {
    while (!drainTimers_.empty() && drainTimers_.front().deadline <= now) {
        const DrainTimer timer = drainTimers_.front();
        drainTimers_.pop_front();
        const auto it = connections_.find(timer.fd);
        // The serial check skips a timer whose descriptor was closed and then reused by a newer
        // connection. The timer of a connection that is already gone simply expires.
        if (it != connections_.end() && it->second.serial == timer.serial) Drop(it);
    }
    if (resumeAcceptingAt_ && *resumeAcceptingAt_ <= now) ResumeAccepting();
}

// The connection idle longest was sent the page when it came; closing it
// makes room for a client that has not had it yet.
void ServerLoop::CloseIdleLongest() {
    if (byIdleTime_.empty()) return;
    Drop(connections_.find(byIdleTime_.front()));
}

void ServerLoop::Drop(Connections::iterator it) {
    // Close reads away what has arrived before closing, so the drop sends no reset; the budget
    // unit is given back last.
    it->second.connection->Close(scratch_);
    byIdleTime_.erase(it->second.idlePlace);
    connections_.erase(it);
    budget_.Give();
}

int ServerLoop::WaitTimeoutMs(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    if (!drainTimers_.empty()) next = drainTimers_.front().deadline;
    if (resumeAcceptingAt_ && (!next || *resumeAcceptingAt_ < *next)) next = resumeAcceptingAt_;
    if (!next) return -1;
    if (*next <= now) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    // Rounded up so the wait does not end just before a deadline, and capped at 60 seconds. For
    // example, 1.2 ms left gives a 2 ms wait.
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms, 60'000));
}

void ServerLoop::CloseAll() {
    for (auto& [fd, entry] : connections_) {
        entry.connection->Close(scratch_);
        budget_.Give();
    }
    connections_.clear();
    byIdleTime_.clear();
    drainTimers_.clear();
    // The listener is closed after every connection's budget unit has been given back; when called
    // a second time, from the destructor after Run, the containers are already empty.
    listener_.Reset();
}
