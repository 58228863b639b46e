// The line server with many clients, clients that never read or flood it,
// and a descriptor budget that runs out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "app/lineserver/LineServer.h"
#include "tests/lineserver/LineServerClients.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using linetest::LoopbackSettings;
using linetest::SampleCall;
using linetest::StartupBlock;
using webtest::LoopbackClient;

// Sends without waiting, and without failing when the server has gone.
void SendWhatFits(int fd, const std::string& bytes) {
    // MSG_DONTWAIT returns at once when the socket buffer is full, and MSG_NOSIGNAL turns a closed
    // peer into an error instead of SIGPIPE. A partial or failed send is ignored.
    [[maybe_unused]] const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Every reader must receive all hundred call lines of a batch before the next batch is published.
// Meanwhile five clients with small receive buffers never read, and one client floods PING lines.
// By the end the server must have closed all six and hold places for the forty readers alone.
TEST(LineServerLoad, FortyReadersKeepEveryLineWhileNonReadersAndAFlooderAreDropped) {
    constexpr int kReaders = 40;
    constexpr int kNonReaders = 5;
    constexpr int kBatches = 20;
    constexpr int kCallsPerBatch = 100;

    DescriptorBudget budget(0);
    LineServer::Options options;
    options.budget = &budget;
    options.sendBufferBytes = 4096;  // so that a client that never reads is found out soon
    LineServer server(options);
    server.Start(LoopbackSettings());
    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);

    std::vector<std::unique_ptr<LoopbackClient>> readers;
    for (int i = 0; i < kReaders; ++i) readers.push_back(std::make_unique<LoopbackClient>(server.Port()));
    for (auto& reader : readers) ASSERT_EQ(reader->ReadBytes(startup.size()), startup);

    std::vector<std::unique_ptr<LoopbackClient>> nonReaders;
    for (int i = 0; i < kNonReaders; ++i) {
        // Created unconnected so that SO_RCVBUF can be shrunk before Connect. That way the small
        // buffer is in effect from the handshake.
        nonReaders.push_back(std::make_unique<LoopbackClient>());
        const int small = 2048;
        ::setsockopt(nonReaders.back()->Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ASSERT_TRUE(nonReaders.back()->Connect(server.Port()));
    }
    LoopbackClient flooder(server.Port());
    ASSERT_EQ(flooder.ReadBytes(startup.size()), startup);

    // Lines the server reads and ignores, far more than a second's worth.
    std::string flood;
    // 400 five-byte lines, 2000 bytes sent each batch.
    for (int i = 0; i < 400; ++i) flood += "PING\n";
    int call = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        SendWhatFits(flooder.Fd(), flood);
        std::string expected;
        for (int i = 0; i < kCallsPerBatch; ++i, ++call) {
            server.PublishCall(SampleCall(call));
            expected += LiveCallLine(SampleCall(call), "-");
        }
        for (int r = 0; r < kReaders; ++r) {
            ASSERT_EQ(readers[static_cast<std::size_t>(r)]->ReadBytes(expected.size()), expected)
                << "reader " << r << ", batch " << batch;
        }
    }

    EXPECT_TRUE(flooder.ClosedWithin(5s, nullptr)) << "the flooder";
    for (int i = 0; i < kNonReaders; ++i) {
        EXPECT_TRUE(nonReaders[static_cast<std::size_t>(i)]->ClosedWithin(5s, nullptr)) << "non-reader " << i;
    }
    // The six dropped clients' places must have been given back, leaving one per reader.
    EXPECT_EQ(budget.InUse(), static_cast<std::size_t>(kReaders)) << "places given back by the dropped clients";
    for (int r = 0; r < kReaders; ++r) EXPECT_FALSE(readers[static_cast<std::size_t>(r)]->ClosedWithin(0ms)) << r;

    server.Stop();
    EXPECT_EQ(budget.InUse(), 0u);
}

// Runs a line server in a child process whose descriptor limit, soft and
// hard, is `limit`. Talks to the parent over two pipes: the port goes up;
// each byte down is a command: 'f' opens `files` files and sends up how many
// it could, 'q' stops the server and ends the child.
class LineServerInChild {
public:
    // The child closes the pipe ends it does not use and leaves through _exit with Serve's result,
    // so it never returns into the test framework. A failed pipe2 or fork leaves the port at 0,
    // which the test checks.
    LineServerInChild(rlim_t limit, int files) {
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
        // Blocks until the child sends its port. If the child ends first, its end of the pipe
        // closes, the read comes back short, and the port stays 0.
        if (pid_ > 0) Receive(port_);
    }
    // Closing the pipes first lets a child that is waiting for a command read end of file and shut
    // down. Waiting first would leave both sides blocked.
    ~LineServerInChild() {
        toChild_.Reset();
        fromChild_.Reset();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    LineServerInChild(const LineServerInChild&) = delete;
    LineServerInChild& operator=(const LineServerInChild&) = delete;

    std::uint16_t Port() const { return port_; }

    int OpenFiles() {
        Command('f');
        int opened = -1;
        return Receive(opened) ? opened : -1;
    }

    // Any command other than 'f' ends the child's loop. pid_ is cleared so the destructor does not
    // wait a second time. -1 means the child did not exit normally.
    int Finish() {
        Command('q');
        int status = 0;
        const pid_t pid = std::exchange(pid_, -1);
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private:
    // The limit is lowered before the server starts, so every descriptor the server takes counts
    // against it. Each failure stage exits with its own code, 10 to 13.
    static int Serve(rlim_t limit, int files, int up, int down) {
        const rlimit low{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 10;
        LineServer server;
        try {
            server.Start(LoopbackSettings());
        } catch (...) {
            return 11;
        }
        const std::uint16_t port = server.Port();
        if (::write(up, &port, sizeof port) != sizeof port) return 12;
        char command = 0;
        while (::read(down, &command, 1) == 1 && command == 'f') {
            std::vector<UniqueFd> opened;
            // Opens up to `files` descriptors and stops at the first that fails. All of them close
            // when the vector goes at the end of each pass, so every 'f' measures afresh.
            for (int i = 0; i < files; ++i) {
                UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
                if (!fd) break;
                opened.push_back(std::move(fd));
            }
            const int count = static_cast<int>(opened.size());
            if (::write(up, &count, sizeof count) != sizeof count) return 13;
        }
        server.Stop();
        return 0;
    }

    void Command(char c) { [[maybe_unused]] const ssize_t n = ::write(toChild_.Get(), &c, 1); }

    template <typename T>
    bool Receive(T& value) {
        return ::read(fromChild_.Get(), &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    }

    pid_t pid_ = -1;
    UniqueFd fromChild_;
    UniqueFd toChild_;
    std::uint16_t port_ = 0;
};

// Clients beyond the budget are refused, the ones in keep their places, and
// the program keeps descriptors to save its calls.
TEST(LineServerLoad, WhenTheBudgetIsSpentANewcomerIsRefusedAndNoOldClientEvicted) {
    // 120 attempts are more than a limit of 96 descriptors can serve. 16 is how many files the
    // process must still open once the budget is spent.
    constexpr rlim_t kLimit = 96;
    constexpr int kAttempts = 120;
    constexpr int kFiles = 16;
    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);

    LineServerInChild child(kLimit, kFiles);
    ASSERT_NE(child.Port(), 0) << "the child's server did not start";

    std::vector<std::unique_ptr<LoopbackClient>> served;
    int refused = 0;
    for (int i = 0; i < kAttempts; ++i) {
        auto client = std::make_unique<LoopbackClient>(child.Port());
        std::string before;
        // A refused client is closed within 150 ms with nothing sent. A served one has received
        // the start-up block and is still open.
        if (client->ClosedWithin(150ms, &before)) {
            EXPECT_EQ(before, "") << "a refused client is sent nothing";
            ++refused;
        } else {
            EXPECT_EQ(before, startup) << i;
            // Refusals come only after every served client: none gets in once one has been turned
            // away.
            EXPECT_EQ(refused, 0) << "client " << i << " came in after a refusal";
            served.push_back(std::move(client));
        }
    }
    EXPECT_GT(served.size(), 8u);
    EXPECT_GT(refused, 0);
    for (std::size_t i = 0; i < served.size(); ++i) EXPECT_FALSE(served[i]->ClosedWithin(0ms)) << "old client " << i;

    // Filling the client budget must leave the process enough spare descriptors to open all 16
    // files.
    EXPECT_EQ(child.OpenFiles(), kFiles) << "files the server's process could still open";

    // A client that leaves makes room for the next.
    served.front()->Close();
    // Gives the server time to see the close and free the place.
    std::this_thread::sleep_for(200ms);
    LoopbackClient next(child.Port());
    EXPECT_EQ(next.ReadBytes(startup.size(), 5s), startup);
    // Exit code 0 means the child stopped its server and left normally.
    EXPECT_EQ(child.Finish(), 0);
}

}  // namespace
