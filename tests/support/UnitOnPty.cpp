/*
 * Runs a unitsim::UnitEngine on a background thread against a pseudo-terminal's master, while the
 * test queues operator commands and inspects what happened. Command parses a line, appends it to
 * commands_ under mutex_ and signals the eventfd. Run advances the engine, executes queued
 * commands only while the engine is not busy, and polls the master and the eventfd. Bytes from the
 * PC go into pcBytes_ before the engine sees them; mutex_ guards the queue, pcBytes_ and log_,
 * while idle_, stop_ and lastFrame_ are atomics read without it.
 */
#include "tests/support/UnitOnPty.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace testsupport {

// pty_ and mutex_ are declared before engine_, so both already exist when these callbacks, which
// capture this, are handed to it.
UnitOnPty::UnitOnPty(UnitOptions options)
    : engine_({
          .send =
              [this](std::span<const std::uint8_t> bytes) {
                  lastFrame_ = Clock::now().time_since_epoch().count();
                  // A failed write becomes a log line instead of an error, so a PC that stops
                  // reading shows up in Log.
                  if (!pty_.Write(bytes)) {
                      std::lock_guard lock(mutex_);
                      log_.emplace_back("the pc is not reading; bytes dropped");
                  }
              },
          .log =
              [this](std::string_view line) {
                  std::lock_guard lock(mutex_);
                  log_.emplace_back(line);
              },
          .localTime = [moment = options.localTime] { return moment; },
          .replyMissing = [this] { pty_.DiscardUnread(); },
      }) {
    // Without answering no eventfd or thread is created, so queued commands are never executed and
    // the unit stays silent.
    if (!options.answering) return;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { Run(); });
}

UnitOnPty::~UnitOnPty() {
    if (thread_.joinable()) {
        // stop_ is set before Wake so the thread sees it when poll returns. The eventfd is closed
        // only after join, so the thread never polls a closed descriptor.
        stop_ = true;
        Wake();
        thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
}

void UnitOnPty::Command(std::string_view line) {
    auto parsed = unitsim::ParseCommand(line);
    // Parsing happens before the lock is taken, so a rejected line leaves the queue and idle_
    // unchanged.
    if (const auto* error = std::get_if<unitsim::ParseError>(&parsed)) throw std::invalid_argument(error->text);
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(std::get<unitsim::SimCommand>(parsed)));
        // idle_ drops in the same locked step as the push, and Run only raises it under the lock
        // with the queue empty. A WaitIdle right after Command therefore cannot return on a stale
        // true.
        idle_ = false;
    }
    Wake();
}

bool UnitOnPty::WaitIdle(std::chrono::milliseconds limit) const {
    const auto deadline = Clock::now() + limit;
    while (!idle_) {
        // The check runs between 1 ms sleeps, so the wait may run about a millisecond past limit.
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::uint8_t> UnitOnPty::PcBytes() const {
    std::lock_guard lock(mutex_);
    return pcBytes_;
}

bool UnitOnPty::PcSent(const std::vector<std::uint8_t>& frame) const {
    const auto bytes = PcBytes();
    return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
}

std::string UnitOnPty::Log() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : log_) text.append(line).push_back('\n');
    return text;
}

int UnitOnPty::LogCount(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

void UnitOnPty::Wake() const {
    if (wake_ < 0) return;
    // An eventfd write adds to its counter, so several wakes before the thread reads collapse into
    // one.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void UnitOnPty::Run() {
    std::uint8_t buffer[512];
    while (!stop_) {
        const auto now = unitsim::SimClock::now();
        // Advance runs first, so timeouts and sleeps that fell due during the last poll are
        // handled before new commands start.
        engine_.Advance(now);
        // The next command runs once the engine is free, as in the emulator.
        for (;;) {
            std::unique_lock lock(mutex_);
            if (commands_.empty() || engine_.Busy()) {
                idle_ = commands_.empty() && !engine_.Busy();
                break;
            }
            const unitsim::SimCommand command = std::move(commands_.front());
            commands_.pop_front();
            // The lock is dropped before Execute because the engine's log callback takes mutex_,
            // which is not recursive.
            lock.unlock();
            engine_.Execute(command, now);
        }

        // Sleeps until the PC sends, a command comes or the engine has
        // something to do (a reply given up on, a sleep over).
        int timeout = -1;
        if (const auto deadline = engine_.NextDeadline()) {
            // The wait is rounded up: a deadline 2.4 ms away waits 3 ms rather than 2 and waking
            // early. Without a deadline the timeout stays -1, and poll waits for input alone.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(wait, 0, 60'000));
        }
        pollfd fds[2] = {{pty_.MasterFd(), POLLIN, 0}, {wake_, POLLIN, 0}};
        // A timeout or an interrupted poll goes back to the top, where Advance sees the new time.
        if (::poll(fds, 2, timeout) <= 0) continue;
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Reading resets the counter; without it poll would report the eventfd ready forever.
            [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(pty_.MasterFd(), buffer, sizeof buffer);
            if (n > 0) {
                const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
                {
                    std::lock_guard lock(mutex_);
                    // The bytes are recorded before Receive, so PcBytes already holds a frame by
                    // the time the engine replies to it.
                    pcBytes_.insert(pcBytes_.end(), bytes.begin(), bytes.end());
                }
                engine_.Receive(bytes, unitsim::SimClock::now());
            }
        }
    }
}

}  // namespace testsupport
