/*
 * Runs the line server's epoll loop: other threads put calls and history into the mutex-guarded
 * inbox and write the eventfd, and Run, on the loop's thread, drains that inbox, accepts waiting
 * connections and serves ready clients. A new client must pass the allowed ranges and take a
 * budget place, then gets the cached start-up block. A broadcast line is built once and shared by
 * every client's queue. Each client holds one budget place from Admit until Drop or CloseAll gives
 * it back, and the start-up block is rebuilt lazily after the history changes.
 */
#include "app/lineserver/LineServerLoop.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "app/files/UserError.h"

namespace {

// At most this many ready descriptors are handled per epoll_wait; the set is level-triggered, so
// any further ones are reported by the next wait.
constexpr int kMaxEvents = 256;
// Caps accepts per wake-up so a burst of connections cannot starve clients already served; those
// left wait in the backlog and keep the listener readable.
constexpr int kMaxAcceptsPerWakeUp = 64;
// Size of the read buffer lent to each client's Read in turn.
constexpr std::size_t kScratchBytes = 16 * 1024;

// A descriptor held only so it can be closed when the process runs out of descriptors; see
// RefuseOneForLackOfDescriptors.
UniqueFd OpenSpare() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

// Stores the descriptor itself as the event's data, which Run uses to tell the wake-up descriptor,
// the listener and clients apart.
bool Control(int epoll, int op, int fd, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return ::epoll_ctl(epoll, op, fd, &event) == 0;
}

}  // namespace

LineServerLoop::LineServerLoop(UniqueFd listener, LineServerConfig config, const LineHistory& history)
    : listener_(std::move(listener)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      spare_(OpenSpare()),
      config_(std::move(config)),
      scratch_(kScratchBytes) {
    if (!epoll_ || !wake_ || !spare_ || !Control(epoll_.Get(), EPOLL_CTL_ADD, wake_.Get(), EPOLLIN) ||
        !Control(epoll_.Get(), EPOLL_CTL_ADD, listener_.Get(), EPOLLIN)) {
        throw UserError(std::string("Could not start the line server. ") + std::strerror(errno) + ".");
    }
    // Builds the log lines before Run, so the first client is sent the history given here.
    SetHistory(history);
}

// Run has already emptied the client map when it returns, so no budget place is given back twice.
LineServerLoop::~LineServerLoop() { CloseAll(); }

// Adds one to the eventfd counter so epoll_wait returns; several wake-ups before the loop reads
// are taken by one read.
void LineServerLoop::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.Get(), &one, sizeof one);
}

// The flag is set under the same lock Run checks it under after reading the eventfd, so the
// wake-up always finds it set.
void LineServerLoop::RequestStop() {
    {
        const std::lock_guard lock(inboxMutex_);
        stopRequested_ = true;
    }
    Wake();
}

void LineServerLoop::Publish(const LineCall& call) {
    {
        const std::lock_guard lock(inboxMutex_);
        inbox_.emplace_back(call);
    }
    Wake();
}

// Queued in order with calls, so a call published before it is added to the old history and then
// replaced.
void LineServerLoop::ReplaceHistory(LineHistory history) {
    {
        const std::lock_guard lock(inboxMutex_);
        inbox_.emplace_back(std::move(history));
    }
    Wake();
}

void LineServerLoop::Run() {
    std::array<epoll_event, kMaxEvents> events{};
    for (;;) {
        const int count = ::epoll_wait(epoll_.Get(), events.data(), kMaxEvents, -1);
        // EINTR gives a count of -1, so the loop below does nothing and the wait starts again; any
        // other error ends the loop and closes everything.
        if (count < 0 && errno != EINTR) break;
        // One time stamp for the whole round, passed to each client's Read.
        const Clock::time_point now = Clock::now();
        bool woken = false;
        for (int i = 0; i < count; ++i) {
            const epoll_event& event = events[static_cast<std::size_t>(i)];
            if (event.data.fd == wake_.Get()) {
                woken = true;
            } else if (event.data.fd == listener_.Get()) {
                AcceptWaiting();
            } else {
                Serve(event.data.fd, event.events, now);
            }
        }
        if (woken) {
            std::uint64_t value = 0;
            // Reading resets the eventfd counter, so it is not reported again until the next Wake.
            [[maybe_unused]] const ssize_t n = ::read(wake_.Get(), &value, sizeof value);
            {
                const std::lock_guard lock(inboxMutex_);
                // A stop wins over items still in the inbox; they are never sent.
                if (stopRequested_) break;
            }
            TakeInbox();
        }
    }
    CloseAll();
}

// Swaps the inbox out under the lock and works on it without the lock, so Publish and
// ReplaceHistory wait only for the swap.
void LineServerLoop::TakeInbox() {
    Inbox taken;
    {
        const std::lock_guard lock(inboxMutex_);
        taken.swap(inbox_);
    }
    for (const auto& item : taken) {
        if (const auto* call = std::get_if<LineCall>(&item)) {
            // except -1 matches no descriptor, so every client gets the line.
            Broadcast(std::make_shared<const std::string>(LiveCallLine(*call, config_.lineId)), -1);
            AddToHistory(*call);
        } else {
            SetHistory(std::get<LineHistory>(item));
        }
    }
}

void LineServerLoop::AcceptWaiting() {
    for (int i = 0; i < kMaxAcceptsPerWakeUp; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Descriptor limit reached: the waiting connection is taken and closed with the spare
            // descriptor, and the loop goes on.
            if (errno == EMFILE || errno == ENFILE) {
                RefuseOneForLackOfDescriptors();
                continue;
            }
            // These concern one connection only, so the next one is tried.
            if (errno == ECONNABORTED || errno == EINTR || errno == EPROTO) continue;
            return;  // none waiting, or the system is short of memory: the next wake-up tries again
        }
        UniqueFd socket(fd);
        // Leaving the iteration destroys socket, which closes the connection without a word.
        if (!config_.allowed.Contains(reinterpret_cast<const sockaddr*>(&peer))) continue;
        if (!config_.budget->TryTake()) continue;  // refused: old clients keep their places
        Admit(std::move(socket));
    }
}

// Out of descriptors: frees the spare one, takes the waiting connection with
// it, closes that at once and takes the spare back. Without it the waiting
// connection would keep the listener readable and the loop would spin.
void LineServerLoop::RefuseOneForLackOfDescriptors() {
    spare_.Reset();
    const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    spare_ = OpenSpare();
}

void LineServerLoop::Admit(UniqueFd socket) {
    if (config_.sendBufferBytes > 0) {
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDBUF, &config_.sendBufferBytes, sizeof config_.sendBufferBytes);
    }
    // The descriptor is read before the socket moves into the client, since it keys clients_ and
    // the epoll set.
    const int fd = socket.Get();
    Entry entry;
    entry.client = std::make_unique<LineClient>(std::move(socket), config_.limits);
    entry.client->Queue(StartupBlock());
    // A client whose first send fails is closed as entry goes out of scope, and its budget place
    // is given back.
    if (!entry.client->Flush()) {
        config_.budget->Give();
        return;
    }
    auto [it, inserted] = clients_.insert_or_assign(fd, std::move(entry));
    // With added true Watch always issues EPOLL_CTL_ADD; if that fails the client is dropped.
    if (!Watch(fd, it->second, true)) Drop(fd);
}

void LineServerLoop::Serve(int fd, std::uint32_t events, Clock::time_point now) {
    const auto it = clients_.find(fd);
    // An fd not in the map belongs to a client dropped earlier in the same round.
    if (it == clients_.end()) return;
    LineClient& client = *it->second.client;
    bool alive = true;
    if ((events & EPOLLOUT) != 0) alive = client.Flush();
    if (alive && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
        std::vector<std::string> messages;
        // Lines are broadcast only after Read returns, so Broadcast, which may drop clients, never
        // runs inside this client's Read.
        alive = client.Read(now, scratch_, [&](std::string_view line) { messages.emplace_back(line); });
        for (std::string& message : messages) {
            message += '\n';
            // Passing fd as except keeps a line from being echoed back to its sender.
            Broadcast(std::make_shared<const std::string>(std::move(message)), fd);
        }
    }
    if (!alive || !Watch(fd, it->second, false)) Drop(fd);
}

// Failed clients are dropped after the loop, since erasing from clients_ while iterating it would
// invalidate the iterator.
void LineServerLoop::Broadcast(const std::shared_ptr<const std::string>& bytes, int except) {
    std::vector<int> dropped;
    for (auto& [fd, entry] : clients_) {
        if (fd == except) continue;
        if (!entry.client->Queue(bytes) || !entry.client->Flush() || !Watch(fd, entry, false)) dropped.push_back(fd);
    }
    for (int fd : dropped) Drop(fd);
}

// entry.events records what epoll holds and changes only when epoll_ctl succeeds, so an unchanged
// wish costs no system call.
bool LineServerLoop::Watch(int fd, Entry& entry, bool added) {
    const std::uint32_t events = entry.client->Events();
    if (!added && events == entry.events) return true;
    if (!Control(epoll_.Get(), added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, events)) return false;
    entry.events = events;
    return true;
}

void LineServerLoop::Drop(int fd) {
    if (clients_.erase(fd) > 0) config_.budget->Give();  // closing the socket also takes it out of the epoll set
}

// Gives back one budget place per client still held, then closes them and the listener; the epoll
// and wake-up descriptors stay open until destruction.
void LineServerLoop::CloseAll() {
    for (std::size_t i = 0; i < clients_.size(); ++i) config_.budget->Give();
    clients_.clear();
    listener_.Reset();
}

void LineServerLoop::SetHistory(const LineHistory& history) {
    logFound_ = history.logFound;
    logLines_.clear();
    // Keeps only the newest calls: with 1500 calls and logCalls 1000, keep is 1000 and the copy
    // starts at index 500; with logCalls 0 nothing is kept.
    const std::size_t keep = std::min(history.calls.size(), config_.logCalls);
    for (std::size_t i = history.calls.size() - keep; i < history.calls.size(); ++i) {
        logLines_.push_back(LogCallLine(history.calls[i], config_.lineId));
    }
    // Clearing the cache makes the next StartupBlock build from the new lines.
    startup_.reset();
}

void LineServerLoop::AddToHistory(const LineCall& call) {
    logFound_ = true;  // the call's row went into calls.log
    // With logCalls 0 the block ends NotSent whatever logFound_ is, so the cached block stays
    // valid.
    if (config_.logCalls == 0) return;
    // Full at logCalls: the oldest line goes first, keeping the count at logCalls.
    if (logLines_.size() == config_.logCalls) logLines_.pop_front();
    logLines_.push_back(LogCallLine(call, config_.lineId));
    startup_.reset();
}

// Built once and shared by each client admitted until the history next changes.
std::shared_ptr<const std::string> LineServerLoop::StartupBlock() {
    if (startup_) return startup_;
    std::string block = GreetingLines(config_.version);
    CallLogEnd end = CallLogEnd::Sent;
    // The checks run in order: NotSent when logCalls is 0, NoLog when no log was found, Empty when
    // it held no calls; only Sent includes the lines.
    if (config_.logCalls == 0) {
        end = CallLogEnd::NotSent;
    } else if (!logFound_) {
        end = CallLogEnd::NoLog;
    } else if (logLines_.empty()) {
        end = CallLogEnd::Empty;
    }
    if (end == CallLogEnd::Sent) {
        for (const std::string& line : logLines_) block += line;
    }
    block += CallLogEndLine(end);
    block += kStartupEndLine;
    startup_ = std::make_shared<const std::string>(std::move(block));
    return startup_;
}
