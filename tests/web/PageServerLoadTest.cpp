// The page server under many connections, and when descriptors run out.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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

// Runs a page server in a child process whose descriptor limit, soft and
// hard, is `limit`, so that the parent's clients count against it alone.
// Talks to the parent over two pipes: the port goes up; a byte down says the
// clients are in, and the child then opens `files` files and sends up how
// many it could; a second byte down ends it.
class ServerInChild {
public:
    ServerInChild(rlim_t limit, int files) {
        int up[2];
        int down[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            ::_exit(Serve(limit, files, up[1], down[0]));
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild_.Reset(up[0]);
        toChild_.Reset(down[1]);
        if (pid_ > 0) Receive(port_);
    }
    ~ServerInChild() {
        toChild_.Reset();
        fromChild_.Reset();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    ServerInChild(const ServerInChild&) = delete;
    ServerInChild& operator=(const ServerInChild&) = delete;

    std::uint16_t Port() const { return port_; }

    // How many of the files the child could open; -1 when it did not answer.
    int OpenFiles() {
        Signal();
        int opened = -1;
        return Receive(opened) ? opened : -1;
    }

    // Stops the server; the child's exit status, or -1 when it did not exit.
    int Finish() {
        Signal();
        int status = 0;
        const pid_t pid = std::exchange(pid_, -1);
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private:
    static int Serve(rlim_t limit, int files, int up, int down) {
        const rlimit low{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 10;
        PageServer server(AnyPort());
        server.SetPage({"page"});
        try {
            server.Start();
        } catch (...) {
            return 11;
        }
        const std::uint16_t port = server.Port();
        char go = 0;
        if (::write(up, &port, sizeof port) != sizeof port || ::read(down, &go, 1) != 1) return 12;

        std::vector<UniqueFd> opened;
        for (int i = 0; i < files; ++i) {
            UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (!fd) break;
            opened.push_back(std::move(fd));
        }
        const int count = static_cast<int>(opened.size());
        if (::write(up, &count, sizeof count) != sizeof count) return 13;
        opened.clear();

        [[maybe_unused]] const ssize_t n = ::read(down, &go, 1);
        server.Stop();
        return 0;
    }

    void Signal() {
        const char go = 1;
        [[maybe_unused]] const ssize_t n = ::write(toChild_.Get(), &go, 1);
    }

    template <typename T>
    bool Receive(T& value) {
        return ::read(fromChild_.Get(), &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    }

    pid_t pid_ = -1;
    UniqueFd fromChild_;
    UniqueFd toChild_;
    std::uint16_t port_ = 0;
};

// Idle clients from the network must not take the descriptors the rest of
// the program needs to save a call, and new browsers are still served.
TEST(PageServerLoad, IdleClientsLeaveDescriptorsForTheRestOfTheProgram) {
    constexpr rlim_t kLimit = 256;
    constexpr int kClients = 400;
    constexpr int kFiles = 64;
    const std::string expected = PageResponseBytes({"page"});

    ServerInChild child(kLimit, kFiles);
    ASSERT_NE(child.Port(), 0) << "the child's server did not start";

    std::vector<std::unique_ptr<LoopbackClient>> clients;
    int served = 0;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(child.Port()));
        served += clients.back()->ReadBytes(expected.size(), 2s) == expected ? 1 : 0;
    }
    std::string newest;
    EXPECT_FALSE(clients.back()->ClosedWithin(0ms, &newest)) << "the newest client stays connected";
    EXPECT_EQ(served, kClients) << "every client got the page when it came";

    EXPECT_EQ(child.OpenFiles(), kFiles) << "files the server's process could still open";

    LoopbackClient next(child.Port());
    next.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(next.ReadToEnd().bytes, expected);
    EXPECT_EQ(child.Finish(), 0);
}

}  // namespace
