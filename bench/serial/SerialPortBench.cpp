// Throughput of the serial layer over a pseudo-terminal, and the cost of the
// request store.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "control/serial/PortHandler.h"
#include "control/serial/SerialPlatform.h"
#include "control/serial/SerialPort.h"
#include "control/serial/WriteRequestStore.h"
#include "tests/serial/LinkLikeSetup.h"
#include "tests/support/Terminal.h"

namespace {

// Counts bytes and deliveries from the port. The port's thread calls OnPortData while the
// benchmark thread waits in WaitFor, so both counters sit behind mutex_.
class CountingOwner : public PortHandler {
public:
    void OnPortData(const std::uint8_t* /*bytes*/, std::uint32_t count) override {
        std::lock_guard<std::mutex> lock(mutex_);
        received_ += count;
        ++chunks_;
        changed_.notify_all();
    }
    void OnPortError(const char* /*text*/, int /*osError*/) override {}
    void OnPortInfo(const char* /*text*/) override {}

    // Waits for the running total, not for one burst, so bytes delivered late still count toward
    // the next wait. Returns false after 5 s short of total.
    bool WaitFor(std::size_t total) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return received_ >= total; });
    }
    std::size_t Chunks() {
        std::lock_guard<std::mutex> lock(mutex_);
        return chunks_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t received_ = 0;
    std::size_t chunks_ = 0;
};

// Bytes written on the master until the owner has them all.
void BM_ReceiveBurst(benchmark::State& state) {
    testsupport::PtyPair pty{testsupport::PtyPair::Line::AsOpened};
    CountingOwner owner;
    SerialPort port(&owner);
    ConfigureLikeLink(port, pty.SlavePath());
    if (!pty.Ok() || port.OpenPort() < 0) {
        state.SkipWithError("no pty");
        return;
    }
    // Runs once each with 16, 512 and 4096 bytes per burst.
    const std::string burst(static_cast<std::size_t>(state.range(0)), 'x');
    std::size_t total = 0;
    for (auto _ : state) {
        pty.Write(burst);
        total += burst.size();
        if (!owner.WaitFor(total)) {
            state.SkipWithError("bytes lost");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    // The average delivery size: 10 bursts of 4096 bytes arriving in 20 chunks gives 2048. A zero
    // count is replaced by 1 to avoid dividing by zero.
    state.counters["bytes_per_chunk"] =
        static_cast<double>(total) / static_cast<double>(owner.Chunks() ? owner.Chunks() : 1);
    port.ClosePort();
}
// Real time is measured because the bytes pass through other threads; the benchmark thread mostly
// waits.
BENCHMARK(BM_ReceiveBurst)->Arg(16)->Arg(512)->Arg(4096)->UseRealTime();

// One command frame queued and read back on the master.
void BM_QueueWriteRoundTrip(benchmark::State& state) {
    testsupport::PtyPair pty{testsupport::PtyPair::Line::AsOpened};
    CountingOwner owner;
    SerialPort port(&owner);
    ConfigureLikeLink(port, pty.SlavePath());
    if (!pty.Ok() || port.OpenPort() < 0) {
        state.SkipWithError("no pty");
        return;
    }
    const std::string frame(static_cast<std::size_t>(state.range(0)), '\x1b');
    for (auto _ : state) {
        port.QueueWrite(reinterpret_cast<const std::uint8_t*>(frame.data()),
                        static_cast<std::int32_t>(frame.size()));
        // Needs the whole frame back on the master within 5 s; anything shorter ends the run.
        if (pty.ReadText(frame.size(), std::chrono::seconds(5)).size() != frame.size()) {
            state.SkipWithError("frame lost");
            break;
        }
    }
    // For example, 1000 iterations of 64-byte frames count as 64000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    port.ClosePort();
}
BENCHMARK(BM_QueueWriteRoundTrip)->Arg(8)->Arg(64)->UseRealTime();

// A whole session: the port made, opened, closed and destroyed, which waits
// until both threads have let go of the port's state.
void BM_OpenCloseDestroy(benchmark::State& state) {
    // The pty and the owner are made once, so each iteration times only the port's lifetime.
    testsupport::PtyPair pty{testsupport::PtyPair::Line::AsOpened};
    CountingOwner owner;
    if (!pty.Ok()) {
        state.SkipWithError("no pty");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so the destructor, with its wait for both threads, is part of
        // every timed iteration.
        SerialPort port(&owner);
        ConfigureLikeLink(port, pty.SlavePath());
        if (port.OpenPort() < 0 || port.ClosePort() != 0) {
            state.SkipWithError("open or close failed");
            break;
        }
    }
}
BENCHMARK(BM_OpenCloseDestroy)->UseRealTime();

void BM_StoreTakeGive(benchmark::State& state) {
    WriteRequestStore store;
    if (!store.Create(PosixSerialPlatform())) {
        state.SkipWithError("no store");
        return;
    }
    for (auto _ : state) {
        WriteRequest* request = store.Take();
        // Keeps the taken request observable, so the Take and Give pair is not optimised away.
        benchmark::DoNotOptimize(request);
        store.Give(request);
    }
}
// Single-threaded, so the default CPU time is used.
BENCHMARK(BM_StoreTakeGive);

}  // namespace

BENCHMARK_MAIN();
