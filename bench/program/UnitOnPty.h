#pragma once
// The emulated caller-ID unit on a pseudo-terminal that this process holds:
// the unit emulator's engine runs on a thread of its own, answers the
// program's commands and plays operator commands handed to it. The time of
// the last frame written is kept, taken just before the write, so that a
// latency measured from it never comes out short.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/unitsim/PseudoTerminal.h"
#include "tools/unitsim/UnitEngine.h"

class UnitOnPty {
public:
    using Clock = std::chrono::steady_clock;

    UnitOnPty();
    ~UnitOnPty();
    UnitOnPty(const UnitOnPty&) = delete;
    UnitOnPty& operator=(const UnitOnPty&) = delete;

    const std::string& SlavePath() const { return pty_.SlavePath(); }

    // Queues one operator command ("ring 0123 NAME"); the engine runs it on
    // its thread.
    void Command(std::string line);

    // When the last frame the unit sent was handed to the pseudo-terminal.
    Clock::time_point LastFrame() const { return Clock::time_point(Clock::duration(lastFrame_.load())); }
    // No command waits and the engine has nothing left to send or await.
    bool Idle() const { return idle_.load(); }
    // How many of the engine's log lines contained `text` so far.
    int LogCount(const std::string& text) const;

private:
    void Run();

    unitsim::PseudoTerminal pty_;
    std::unique_ptr<unitsim::UnitEngine> engine_;
    std::atomic<Clock::rep> lastFrame_{0};
    std::atomic<bool> idle_{true};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::string> log_;
    std::thread thread_;
};
