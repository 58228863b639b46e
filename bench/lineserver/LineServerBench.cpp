// The line server's cost per call with clients connected: what PublishCall
// costs the caller (the thread that writes the call's row and saves it), and
// how long until every client has the call's line.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/lineserver/LineServer.h"
#include "app/web/UniqueFd.h"

namespace {

LineCall Call(std::int64_t i) {
    return {LineCallKind::Incoming, {2026, 3, 7, 9, static_cast<int>(i % 60)}, "01234567890", "Caller of the bench"};
}

// The server and its clients, each client read by one thread that counts
// the lines that come.
class ServerWithClients {
public:
    explicit ServerWithClients(int clients) {
        LineServerSettings settings;
        settings.port = 0;
        settings.allowFrom = "127.0.0.1";
        server_.Start(settings);
        epoll_.Reset(::epoll_create1(EPOLL_CLOEXEC));
        for (int i = 0; i < clients; ++i) {
            UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(server_.Port());
            if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                failed_ = true;
                return;
            }
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = fd.Get();
            ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd.Get(), &event);
            clients_.push_back(std::move(fd));
        }
        reader_ = std::thread([this] { Read(); });
        // Each client's start-up block ends in one 3xx line.
        WaitForLines(static_cast<std::int64_t>(clients) * 4);
    }
    ~ServerWithClients() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        server_.Stop();
    }

    bool Failed() const { return failed_; }
    LineServer& Server() { return server_; }
    std::int64_t Lines() const { return lines_.load(std::memory_order_acquire); }
    void WaitForLines(std::int64_t count) const {
        while (Lines() < count) std::this_thread::yield();
    }

private:
    void Read() {
        std::vector<epoll_event> events(64);
        char buffer[65536];
        while (!stop_) {
            const int n = ::epoll_wait(epoll_.Get(), events.data(), static_cast<int>(events.size()), 50);
            for (int i = 0; i < n; ++i) {
                const ssize_t got = ::recv(events[static_cast<std::size_t>(i)].data.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                std::int64_t ends = 0;
                for (ssize_t k = 0; k < got; ++k) ends += buffer[k] == '\n' ? 1 : 0;
                lines_.fetch_add(ends, std::memory_order_release);
            }
        }
    }

    LineServer server_;
    UniqueFd epoll_;
    std::vector<UniqueFd> clients_;
    std::thread reader_;
    std::atomic<std::int64_t> lines_{0};
    std::atomic<bool> stop_{false};
    bool failed_ = false;
};

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The caller's cost alone: the processor time the calling thread spends in
// PublishCall (its wall time, in the counter wall_us, also holds the moments
// the system gives the server's thread the processor first). Each call is
// let reach every client before the next, as calls come one at a time.
void BM_LineServerPublishCall(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    ServerWithClients bench(clients);
    if (bench.Failed()) {
        state.SkipWithError("a client could not connect");
        return;
    }
    std::int64_t i = 0;
    double wall = 0;
    for (auto _ : state) {
        const std::int64_t before = bench.Lines();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        bench.Server().PublishCall(Call(i++));
        const double cpuEnd = ThreadCpuSeconds();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(cpuEnd - cpuStart);
        bench.WaitForLines(before + clients);
    }
    state.counters["wall_us"] = benchmark::Counter(wall * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LineServerPublishCall)->Arg(0)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From PublishCall until every client has read the call's line.
void BM_LineServerCallToAllClients(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    ServerWithClients bench(clients);
    if (bench.Failed()) {
        state.SkipWithError("a client could not connect");
        return;
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::int64_t before = bench.Lines();
        bench.Server().PublishCall(Call(i++));
        bench.WaitForLines(before + clients);
    }
}
BENCHMARK(BM_LineServerCallToAllClients)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
