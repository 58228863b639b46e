#pragma once
// The emulated caller-ID unit on the master side of a pseudo-terminal, run
// by its own thread, so that a control can connect to the slave side as it
// would to a real serial port. Tests queue operator commands and can look at
// every byte the PC sent.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Terminal.h"
#include "tools/unitsim/UnitEngine.h"

class UnitOnPty {
public:
    // answering false: a device that never says anything.
    explicit UnitOnPty(bool answering = true) {
        if (!pty_.Ok()) return;
        testsupport::MakeRaw(pty_.Master());
        if (answering) thread_ = std::thread([this] { Run(); });
    }
    ~UnitOnPty() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    UnitOnPty(const UnitOnPty&) = delete;
    UnitOnPty& operator=(const UnitOnPty&) = delete;

    const std::string& Path() const { return pty_.SlavePath(); }

    void Command(const std::string& line) {
        std::lock_guard lock(mutex_);
        commands_.push_back(line);
        idle_ = false;
    }

    // True once every queued command has run and its frames were answered.
    bool Idle() const { return idle_; }

    // Waits until Idle(); false when that takes longer than limit.
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!idle_) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::uint8_t> PcBytes() const {
        std::lock_guard lock(mutex_);
        return pcBytes_;
    }

    bool PcSent(const std::vector<std::uint8_t>& frame) const {
        const auto bytes = PcBytes();
        return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
    }

private:
    void Run() {
        unitsim::UnitEngine engine({
            .send =
                [this](std::span<const std::uint8_t> b) {
                    std::size_t done = 0;
                    while (done < b.size()) {
                        const ssize_t n = ::write(pty_.Master(), b.data() + done, b.size() - done);
                        if (n <= 0) return;
                        done += static_cast<std::size_t>(n);
                    }
                },
            .log = [](std::string_view) {},
            .localTime = [] { return unitsim::LocalDateTime{3, 15, 14, 5}; },
            .replyMissing = nullptr,
        });
        while (!stop_) {
            const auto now = unitsim::SimClock::now();
            {
                std::unique_lock lock(mutex_);
                while (!commands_.empty() && !engine.Busy()) {
                    const std::string line = commands_.front();
                    commands_.pop_front();
                    lock.unlock();
                    engine.Run(line, now);
                    lock.lock();
                }
                idle_ = commands_.empty() && !engine.Busy();
            }
            pollfd p{pty_.Master(), POLLIN, 0};
            if (poll(&p, 1, 5) == 1 && (p.revents & POLLIN) != 0) {
                std::uint8_t buf[512];
                const ssize_t n = ::read(pty_.Master(), buf, sizeof buf);
                if (n > 0) {
                    {
                        std::lock_guard lock(mutex_);
                        pcBytes_.insert(pcBytes_.end(), buf, buf + n);
                    }
                    engine.Receive(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)),
                                   unitsim::SimClock::now());
                }
            }
            engine.Advance(unitsim::SimClock::now());
        }
    }

    // The slave stays open with the pair, so the master never sees a hang-up
    // between the control's opens.
    testsupport::PtyPair pty_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> idle_{true};
    mutable std::mutex mutex_;
    std::deque<std::string> commands_;
    std::vector<std::uint8_t> pcBytes_;
};
