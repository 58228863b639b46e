// How fast the link's receive path takes in what the unit sends, and how long
// a frame takes from the unit's last byte to the notice posted to the owner.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/link/DeviceLink.h"
#include "control/link/LinkReceiver.h"
#include "tests/link/FakeLinkOwner.h"
#include "tests/link/Frames.h"
#include "tests/support/Terminal.h"

namespace {

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

Bytes StatusFrame(std::uint32_t word, std::uint8_t digit) {
    return Summed({0x05, 0x06, 0xC0, static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                   static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24), digit});
}

// One call's worth of traffic as the unit sends it unprompted: the caller-ID
// notice and message, the handset lifted, eleven dialled digits, the handset
// put down.
Bytes CallTraffic() {
    Bytes stream;
    Append(stream, {0x1B, 0xD1});
    Append(stream, Summed({0x80, 0x28, 0x01, 0x08, '0', '3', '1', '5', '1', '4', '0', '5', 0x02, 0x0B, '0', '2',
                           '0', '7', '9', '4', '6', '0', '0', '0', '0', 0x07, 0x0F, 'A', 'C', 'M', 'E', ' ', 'W',
                           'i', 'd', 'g', 'e', 't', 's', ' ', 'L', 't'}));
    stream.push_back(0x00);  // the byte that triggers the decoding
    Append(stream, StatusFrame(1U << 4, 0xFF));
    for (std::uint8_t digit : Bytes{10, 2, 10, 7, 9, 4, 6, 10, 10, 10, 10}) Append(stream, StatusFrame(1U << 4, digit));
    Append(stream, StatusFrame(1U << 26, 0xFF));
    return stream;
}

const Bytes kClockReply = Summed({0x14, 0x0B, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x22, 0x03, 0x0F, 2, 1, 0});

// An owner that frees each notice at once, as the control does after handling it.
class DiscardingOwner final : public LinkOwner {
public:
    bool PostDeviceMessage(std::uint32_t, DeviceNotice* notice, std::uint32_t) override {
        std::free(notice->data);
        std::free(notice);
        ++posted;
        return true;
    }
    std::uint32_t SetTimer(std::uint32_t, TimerCallback) override { return 1; }
    std::uint32_t SetTimerAction(std::uint32_t, std::function<void()>) override { return 0; }
    bool KillTimer(std::uint32_t) override { return true; }
    std::uint64_t posted = 0;
};

// Feeds the stream to OnPortData in the chunk sizes a reader hands over.
void FeedInChunks(CDeviceLink& link, const Bytes& stream, std::size_t chunk) {
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        link.OnPortData(stream.data() + at, static_cast<std::uint32_t>(std::min(chunk, stream.size() - at)));
    }
}

// The whole receive path of CDeviceLink: link lock, state machine, decoder,
// the posted copies and the reply storage (no port, so replies are not written).
void BM_OnPortData(benchmark::State& state) {
    const Bytes stream = CallTraffic();
    const auto chunk = static_cast<std::size_t>(state.range(0));
    DiscardingOwner owner;
    CDeviceLink link(&owner);
    for (auto _ : state) FeedInChunks(link, stream, chunk);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["x_line_rate"] = benchmark::Counter(
        static_cast<double>(state.iterations() * stream.size()) / 480.0, benchmark::Counter::kIsRate);
    state.counters["posts_per_pass"] = static_cast<double>(owner.posted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OnPortData)->Arg(1)->Arg(16)->Arg(512);

// The same traffic with a clock command answered by its counts each pass,
// through the state machine with a posting sink that copies like the link.
class CopyingSink final : public LinkOutput {
public:
    int PostEvent(std::int32_t, const void* data, std::uint32_t length) override {
        void* copy = std::malloc(std::size_t{length} + 1);
        if (length > 0) std::memcpy(copy, data, length);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
        return 0;
    }
    void SendReply(std::uint8_t reply) override { benchmark::DoNotOptimize(reply); }
};

void BM_ReceiverWithCounts(benchmark::State& state) {
    Bytes stream = kClockReply;
    Append(stream, CallTraffic());
    LinkReceiver receiver;
    CopyingSink sink;
    for (auto _ : state) {
        receiver.BeginCommand(CMD_CLOCK);
        receiver.Receive(stream.data(), stream.size(), sink);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["x_line_rate"] = benchmark::Counter(
        static_cast<double>(state.iterations() * stream.size()) / 480.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceiverWithCounts);

// From the unit's last byte written on the pseudo-terminal's master side to
// the notice posted by the link, over 1000 status frames.
void BM_FrameToNoticeLatency(benchmark::State& state) {
    testsupport::PtyPair unit;
    FakeLinkOwner owner;
    CDeviceLink link(&owner);
    if (!unit.Ok() || link.SetComPortName(unit.SlavePath().c_str()) != 0 || link.OpenLink() != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const Bytes frame = StatusFrame(1U << 4, 0xFF);  // one event per frame
    constexpr int kFrames = 1000;
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        owner.Clear();
        for (int i = 0; i < kFrames; ++i) {
            unit.Write(frame);
            const auto written = std::chrono::steady_clock::now();
            if (!owner.WaitForMessages(1) || unit.Read(1).size() != 1) {
                state.SkipWithError("no notice");
                return;
            }
            const auto posted = owner.Messages().back().at;
            micros.push_back(std::chrono::duration<double, std::micro>(posted - written).count());
            owner.Clear();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_FrameToNoticeLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
