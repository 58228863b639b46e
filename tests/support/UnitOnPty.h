#pragma once
// The emulated caller-ID unit on a pseudo-terminal that this process holds,
// so that the code under test opens the slave as it would a real serial
// port. The unit emulator's engine runs on a thread of its own, on the
// emulator's pseudo-terminal, the way the emulator program runs it: an
// operator command waits until the frames of the ones before it are
// answered or given up on, and what the PC left unread when a reply is given
// up on is discarded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/unitsim/PseudoTerminal.h"
#include "tools/unitsim/SimCommand.h"
#include "tools/unitsim/UnitEngine.h"

namespace testsupport {

struct UnitOptions {
    // False: a device that is there but never says anything.
    bool answering = true;
    // The unit's local date and time, stamped on its caller-ID messages.
    unitsim::LocalDateTime localTime{3, 15, 14, 5};
};

class UnitOnPty {
public:
    using Clock = std::chrono::steady_clock;

    UnitOnPty() : UnitOnPty(UnitOptions{}) {}
    // Throws std::system_error when no pseudo-terminal can be opened.
    explicit UnitOnPty(UnitOptions options);
    ~UnitOnPty();
    UnitOnPty(const UnitOnPty&) = delete;
    UnitOnPty& operator=(const UnitOnPty&) = delete;

    const std::string& SlavePath() const { return pty_.SlavePath(); }

    // Queues one operator command of the emulator ("ring 0123 NAME", "dial
    // 5", "counts 2 1 0", ...). Throws std::invalid_argument, with the
    // emulator's message, for a line it does not take.
    void Command(std::string_view line);

    // No command waits and the engine has nothing left to send or await.
    bool Idle() const { return idle_.load(); }
    // Waits until Idle(); false when that takes longer than limit.
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // Every byte the PC has sent so far.
    std::vector<std::uint8_t> PcBytes() const;
    bool PcSent(const std::vector<std::uint8_t>& frame) const;

    // The engine's log so far, one line per frame sent or received.
    std::string Log() const;
    // How many lines of the log contain text.
    int LogCount(std::string_view text) const;

    // When the last frame the unit sent was handed to the pseudo-terminal,
    // taken just before the write, so that a latency measured from it never
    // comes out short.
    Clock::time_point LastFrame() const { return Clock::time_point(Clock::duration(lastFrame_.load())); }

private:
    void Run();
    void Wake() const;

    unitsim::PseudoTerminal pty_;
    mutable std::mutex mutex_;
    std::deque<unitsim::SimCommand> commands_;
    std::vector<std::uint8_t> pcBytes_;
    std::vector<std::string> log_;
    std::atomic<bool> idle_{true};
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> lastFrame_{0};
    unitsim::UnitEngine engine_;  // used by the thread alone
    int wake_ = -1;               // an eventfd: a command waits, or the thread is to stop
    std::thread thread_;
};

}  // namespace testsupport
