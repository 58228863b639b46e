/*
 * Runs the emulator engine on one thread. Each pass polls the pseudo-terminal master for up to 1
 * ms, feeds what arrives to the engine, runs commands queued by Command and advances the engine to
 * the current time. Frames go to the pty through the send hook, and log lines are kept under
 * mutex_. Idle is recomputed at the end of every pass.
 */
#include "bench/program/UnitOnPty.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

UnitOnPty::UnitOnPty() {
    unitsim::UnitEngine::Hooks hooks;
    hooks.send = [this](std::span<const std::uint8_t> bytes) {
        lastFrame_ = Clock::now().time_since_epoch().count();
        (void)pty_.Write(bytes);
    };
    hooks.log = [this](std::string_view line) {
        std::lock_guard lock(mutex_);
        log_.emplace_back(line);
    };
    // A fixed local time keeps the engine's output the same from run to run.
    hooks.localTime = [] { return unitsim::LocalDateTime{6, 15, 10, 30}; };
    hooks.replyMissing = [this] { pty_.DiscardUnread(); };
    engine_ = std::make_unique<unitsim::UnitEngine>(std::move(hooks));
    thread_ = std::thread([this] { Run(); });
}

UnitOnPty::~UnitOnPty() {
    // Run checks stop_ once per pass, so it stops within about one 1 ms poll wait.
    stop_ = true;
    thread_.join();
}

void UnitOnPty::Command(std::string line) {
    std::lock_guard lock(mutex_);
    // Cleared at once, so a caller polling Idle() right after Command never sees the true left by
    // the previous pass.
    idle_ = false;
    commands_.push_back(std::move(line));
}

int UnitOnPty::LogCount(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

void UnitOnPty::Run() {
    std::uint8_t buffer[512];
    while (!stop_) {
        // Short waits: a command handed over from another thread is taken
        // within a millisecond; replies wake the poll at once.
        pollfd p{pty_.MasterFd(), POLLIN, 0};
        if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(pty_.MasterFd(), buffer, sizeof buffer);
            if (n > 0) engine_->Receive({buffer, static_cast<std::size_t>(n)}, unitsim::SimClock::now());
        }
        std::vector<std::string> pending;
        {
            std::lock_guard lock(mutex_);
            // The engine runs with mutex_ released: the log hook locks mutex_, and std::mutex is
            // not recursive.
            pending.swap(commands_);
        }
        for (const auto& command : pending) engine_->Run(command, unitsim::SimClock::now());
        engine_->Advance(unitsim::SimClock::now());
        std::lock_guard lock(mutex_);
        // Computed under the lock, so a command queued during this pass leaves commands_ non-empty
        // and idle_ false.
        idle_ = commands_.empty() && !engine_->Busy();
    }
}
