// Latency from the last frame the unit writes on the pseudo-terminal's master
// (the time taken just before the write) to the host's event handler: the
// serial reader, the device link, the control's message queue, the dispatch
// by DISPID and TTavi's routing.
//
// The unit emulator's engine runs in-process on a thread of its own and
// writes its frames to the master; the host's loop runs on the benchmark
// thread as a program's user-interface thread would. Each iteration the
// emulator reports one dialled digit, which reaches the host as DialedChar.
// Reported: the median and 99th percentile over the iterations, in µs.

#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "app/tavilib/TTavi.h"
#include "tests/support/UnitOnPty.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    testsupport::UnitOnPty unit;
    tavilib::TTavi tavi(BR_PROGRAM_DIR);
    std::atomic<bool> fired{false};
    Clock::time_point handlerTime;
    tavi.OnDialedChar = [&](const std::string&) {
        handlerTime = Clock::now();
        fired = true;
    };
    if (tavi.Connect(unit.SlavePath()) != 0) {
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
        const double us = std::chrono::duration<double, std::micro>(handlerTime - unit.LastFrame()).count();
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
