// The page server under many connections, and when descriptors run out.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>

#include "app/web/PageResponse.h"
#include "app/web/PageServer.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using webtest::End;
using webtest::LoopbackClient;
using webtest::PageOfCalls;

PageServer::Options AnyPort() {
    PageServer::Options options;
    options.port = 0;
    return options;
}

TEST(PageServerLoad, ThousandIdleConnectionsWhileTenThousandShortOnesGetTheWholePage) {
    constexpr int kIdle = 1000;
    constexpr int kShort = 10000;
    constexpr int kClientThreads = 2;

    PageServer server(AnyPort());
    const auto lines = PageOfCalls(40);
    const std::string expected = PageResponseBytes(lines);
    server.SetPage(lines);
    server.Start();  // raises the descriptor limit as far as the system allows
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2 * kIdle + 100) GTEST_SKIP() << "descriptor limit too low: " << limit.rlim_cur;

    // Each idle client waits for its page before the next one connects: the
    // listen backlog is 15, and a burst of connects beyond it would only
    // measure the kernel's one-second SYN retry.
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>(server.Port()));
        ASSERT_EQ(idle.back()->ReadBytes(expected.size()), expected) << "idle " << i;
    }

    std::atomic<int> wrong{0};
    std::atomic<int> firstWrong{-1};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kShort; i += kClientThreads) {
                LoopbackClient client(server.Port());
                client.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
                const auto received = client.ReadToEnd();
                if (received.end != End::Closed || received.bytes != expected) {
                    int none = -1;
                    firstWrong.compare_exchange_strong(none, i);
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << "first wrong connection: " << firstWrong.load();

    // The idle ones are still open.
    int closed = 0;
    for (auto& client : idle) closed += client->ClosedWithin(0ms) ? 1 : 0;
    EXPECT_EQ(closed, 0);

    EXPECT_TRUE(server.IsActive());
    LoopbackClient last(server.Port());
    last.Send("\n");
    EXPECT_EQ(last.ReadToEnd().bytes, expected);
}

// Lowers the soft descriptor limit for one test and fills every free slot
// below it, then frees exactly `free` of them.
class DescriptorShortage {
public:
    explicit DescriptorShortage(int free) {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        rlimit low = old_;
        low.rlim_cur = static_cast<rlim_t>(HighestOpenFd() + 64);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            filler_.push_back(fd);
        }
        for (int i = 0; i < free && !filler_.empty(); ++i) {
            ::close(filler_.back());
            filler_.pop_back();
        }
    }
    ~DescriptorShortage() {
        for (int fd : filler_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;

private:
    static int HighestOpenFd() {
        int highest = 0;
        if (DIR* dir = ::opendir("/proc/self/fd")) {
            while (const dirent* entry = ::readdir(dir)) highest = std::max(highest, std::atoi(entry->d_name));
            ::closedir(dir);
        }
        return highest;
    }

    rlimit old_{};
    std::vector<int> filler_;
};

TEST(PageServerLoad, WhenDescriptorsRunOutWaitingConnectionsAreClosedAndTheRestGoOn) {
    PageServer server(AnyPort());
    server.SetPage({"page"});
    server.Start();
    const std::string expected = PageResponseBytes({"page"});

    // Sockets made while descriptors last, connected when they have run out.
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 12; ++i) clients.push_back(std::make_unique<LoopbackClient>());
    {
        DescriptorShortage shortage(3);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->Connect(server.Port()));
            std::this_thread::sleep_for(10ms);  // served in order
        }
        // The first three are served and stay; the other seven are closed at once.
        for (int i = 0; i < 10; ++i) {
            auto& client = *clients[static_cast<std::size_t>(i)];
            std::string before;
            if (i < 3) {
                EXPECT_FALSE(client.ClosedWithin(300ms, &before)) << i;
                EXPECT_EQ(before, expected) << i;
            } else {
                EXPECT_TRUE(client.ClosedWithin(5s, &before)) << i;
                EXPECT_EQ(before, "") << i;
            }
        }
        // Served connections that end give their descriptors back to new ones.
        for (int i = 0; i < 3; ++i) clients[static_cast<std::size_t>(i)]->Close();
        std::this_thread::sleep_for(200ms);
        auto& next = *clients[10];
        ASSERT_TRUE(next.Connect(server.Port()));
        next.Send("GET / HTTP/1.0\r\n\r\n");
        EXPECT_EQ(next.ReadToEnd().bytes, expected);
    }
    EXPECT_TRUE(server.IsActive());
    auto& after = *clients[11];
    ASSERT_TRUE(after.Connect(server.Port()));
    after.Send("\n");
    EXPECT_EQ(after.ReadToEnd().bytes, expected);
}

}  // namespace
