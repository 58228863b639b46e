// Latency from the last byte of a unit frame on the pseudo-terminal's master
// to the host's event handler: the serial reader, the device link, the
// control's message queue, the dispatch by DISPID and TTavi's routing.
//
// The unit emulator's engine runs in-process on a thread of its own and
// writes its frames to the master; the host's loop runs on the benchmark
// thread as a program's user-interface thread would. Each iteration the
// emulator reports one dialled digit, which reaches the host as DialedChar.
// Reported: the median and 99th percentile over the iterations, in µs.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/tavilib/TTavi.h"
#include "tools/unitsim/UnitEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The emulated unit on the master side of a pseudo-terminal.
class UnitOnPty {
public:
    UnitOnPty() {
        char name[256];
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        slaveName_ = name;
        unitsim::UnitEngine::Hooks hooks;
        hooks.send = [this](std::span<const std::uint8_t> bytes) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
                if (n <= 0) return;
                done += static_cast<std::size_t>(n);
            }
            lastByteNs_ = Clock::now().time_since_epoch().count();
        };
        hooks.log = [](std::string_view) {};
        hooks.localTime = [] { return unitsim::LocalDateTime{}; };
        engine_ = std::make_unique<unitsim::UnitEngine>(hooks);
        thread_ = std::thread([this] { Run(); });
    }
    ~UnitOnPty() {
        stop_ = true;
        thread_.join();
        ::close(master_);
        ::close(slave_);
    }

    const std::string& Port() const { return slaveName_; }

    // Asks the engine thread to run one operator command.
    void Command(std::string line) {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(line));
    }

    // Steady-clock time at which the last frame's last byte was written.
    Clock::time_point LastByte() const { return Clock::time_point(Clock::duration(lastByteNs_.load())); }

private:
    void Run() {
        std::uint8_t buffer[256];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN) != 0) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) engine_->Receive({buffer, static_cast<std::size_t>(n)}, unitsim::SimClock::now());
            }
            std::vector<std::string> pending;
            {
                std::lock_guard lock(mutex_);
                pending.swap(commands_);
            }
            for (const auto& c : pending) engine_->Run(c, unitsim::SimClock::now());
            engine_->Advance(unitsim::SimClock::now());
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
    std::unique_ptr<unitsim::UnitEngine> engine_;
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> lastByteNs_{0};
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

// Runs the host's loop until the flag is set or the time is up.
bool PumpUntil(tavilib::TTavi& tavi, const std::atomic<bool>& flag, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!flag) {
        if (Clock::now() >= deadline) return false;
        pollfd p{tavi.MessageFd(), POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) tavi.DispatchMessages();
    }
    return true;
}

void BM_LastByteToEventHandler(benchmark::State& state) {
    UnitOnPty unit;
    tavilib::TTavi tavi(BR_PROGRAM_DIR);
    std::atomic<bool> fired{false};
    Clock::time_point handlerTime;
    tavi.OnDialedChar = [&](const std::string&) {
        handlerTime = Clock::now();
        fired = true;
    };
    if (tavi.Connect(unit.Port()) != 0) {
        state.SkipWithError("Connect failed");
        return;
    }
    std::atomic<bool> never{false};
    PumpUntil(tavi, never, std::chrono::milliseconds(200));  // the counters arrive
    if (tavi.IsBusy() != 0) {
        state.SkipWithError("the control did not become ready");
        return;
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        fired = false;
        unit.Command("dial 5");
        if (!PumpUntil(tavi, fired, std::chrono::seconds(5))) {
            state.SkipWithError("no DialedChar event");
            return;
        }
        const double us = std::chrono::duration<double, std::micro>(handlerTime - unit.LastByte()).count();
        latencies.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = latencies.back();
    tavi.Disconnect();
}

BENCHMARK(BM_LastByteToEventHandler)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
