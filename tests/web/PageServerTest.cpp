/*
 * Tests the page server through real loopback connections. On connecting, a client is sent the
 * prebuilt page; once its first line ends, the connection is closed. The tests cover the line
 * length limit, bounded reading-away after the line, eviction of the idlest connection beyond the
 * cap, a server with no page, a taken port, Stop with a timeout, and RebuildCallLogPage. Every
 * server binds port 0, and the real port comes from Port() after Start.
 */
#include "app/web/PageServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/files/UserError.h"
#include "app/web/CallLogPageRebuild.h"
#include "app/web/PageResponse.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using webtest::End;
using webtest::LoopbackClient;
using webtest::SamplePageLines;
using webtest::SampleResponse;

// The exact message of the UserError thrown when binding fails on a taken port, compared with
// STREQ.
constexpr const char* kPortTaken = "Could not bind socket. Address and port are already in use.";

PageServer::Options AnyPort() {
    PageServer::Options options;
    options.port = 0;
    return options;
}

class PageServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetPage(SamplePageLines());
        server.Start();
        // A port of 0 after Start would mean the server did not bind, so the test stops there.
        ASSERT_NE(server.Port(), 0);
    }

    PageServer server{AnyPort()};
};

// The request's method, path and version do not change the reply. Any bytes ending in a line feed,
// even a bare "\n" or an empty CRLF line, get the page and then an orderly close.
TEST_F(PageServerTest, RequestsOfAnyKindGetThePageAndTheEnd) {
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"a GET with headers", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\nAccept: */*\r\n\r\n"},
        {"another method", "DELETE /calls HTTP/1.0\r\n\r\n"},
        {"text without a space", "hello\n"},
        {"an empty line", "\r\n"},
        {"a line and a body", "POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\nabcde"},
        {"the line in pieces", "GE"},
    };
    for (const auto& c : cases) {
        LoopbackClient client(server.Port());
        client.Send(c.request);
        // The split case sends the rest after a pause, so the line comes in two separate reads and
        // the server must join them.
        if (std::string(c.name) == "the line in pieces") {
            std::this_thread::sleep_for(50ms);
            client.Send("T / HTTP/1.0\r\n\r\n");
        }
        const auto received = client.ReadToEnd();
        EXPECT_EQ(received.end, End::Closed) << c.name;
        EXPECT_EQ(received.bytes, SampleResponse()) << c.name;
    }
}

TEST_F(PageServerTest, AClientThatSendsNothingGetsThePageAndStaysConnected) {
    LoopbackClient client(server.Port());
    std::string before;
    // The page is written on connecting, before any request. Staying open for 500 ms shows an idle
    // client is not dropped.
    EXPECT_FALSE(client.ClosedWithin(500ms, &before));
    EXPECT_EQ(before, SampleResponse());
    // Its line, whenever it comes, ends the connection with nothing more.
    client.Send("GET / HTTP/1.0\r\n");
    const auto rest = client.ReadToEnd();
    EXPECT_EQ(rest.end, End::Closed);
    // The page has already been read, so the line only closes the connection.
    EXPECT_EQ(rest.bytes, "");
}

TEST_F(PageServerTest, AClientThatLeavesIsForgottenQuietly) {
    {
        LoopbackClient leaves(server.Port());
    }
    {
        LoopbackClient resets(server.Port());
        // SO_LINGER with a zero time makes close send a reset. The next client being served shows
        // that neither an orderly close nor a reset stopped the server.
        const linger abort{1, 0};
        ::setsockopt(resets.Fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    LoopbackClient next(server.Port());
    next.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(next.ReadToEnd().bytes, SampleResponse());
}

TEST_F(PageServerTest, TheLineLimitIs16384BytesWithoutALineFeed) {
    {
        LoopbackClient client(server.Port());
        // Exactly 16384 bytes with no line feed still count as a line in progress. The single byte
        // added after them, making 16385, closes the connection with nothing more sent.
        client.Send(std::string(16384, 'a'));
        std::string before;
        EXPECT_FALSE(client.ClosedWithin(500ms, &before)) << "16384 bytes are still a line";
        EXPECT_EQ(before, SampleResponse());
        client.Send("a");
        const auto rest = client.ReadToEnd();
        EXPECT_EQ(rest.end, End::Closed);
        EXPECT_EQ(rest.bytes, "");
    }
    {
        LoopbackClient client(server.Port());
        // The same 16384 bytes followed by CRLF are a complete line and get the usual page and
        // close.
        client.Send(std::string(16384, 'a') + "\r\n");
        const auto received = client.ReadToEnd();
        EXPECT_EQ(received.end, End::Closed);
        EXPECT_EQ(received.bytes, SampleResponse());
    }
}

// The client writes a large request before it reads anything. Closing with
// those bytes unread would reset the connection and the page could be lost.
TEST_F(PageServerTest, ALargeHeaderBlockStillGetsTheWholePage) {
    std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Padding lines of about 215 bytes are added until the request reaches 256 KiB, far more than
    // a single read takes in.
    for (int i = 0; request.size() < 256 * 1024; ++i) {
        request += "X-Padding-" + std::to_string(i) + ": " + std::string(200, 'x') + "\r\n";
    }
    request += "\r\n";
    // Twenty rounds, each with a 5 ms pause before reading, give a close made with unread bytes
    // several chances to cost the page. ASSERT stops at the first round that fails.
    for (int round = 0; round < 20; ++round) {
        LoopbackClient client(server.Port());
        client.Send(request);
        std::this_thread::sleep_for(5ms);
        const auto received = client.ReadToEnd();
        ASSERT_EQ(received.end, End::Closed) << "round " << round;
        ASSERT_EQ(received.bytes, SampleResponse()) << "round " << round;
    }
}

// After its line, what a client still sends is read away, but neither for
// ever nor without end: then the connection is closed and further sending fails.
TEST(PageServer, ReadingAwayIsBoundedInTimeAndBytes) {
    PageServer::Options options = AnyPort();
    // Reading-away after the line is bounded by 300 ms and 64 KiB.
    options.limits.drainTime = 300ms;
    options.limits.drainBytes = 64 * 1024;
    PageServer server(options);
    server.SetPage({"page"});
    server.Start();

    // Returns the bytes sent until a send failed; stops at `most`.
    const auto sendUntilRefused = [](LoopbackClient& client, std::size_t chunk, std::size_t most,
                                     std::chrono::milliseconds pause) {
        const std::string bytes(chunk, 'h');
        std::size_t sent = 0;
        while (sent < most) {
            // The raw send is used because LoopbackClient::Send asserts on failure, and here a
            // failure is the expected outcome. The count grows by whole chunks.
            if (::send(client.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) break;
            sent += chunk;
            std::this_thread::sleep_for(pause);
        }
        return sent;
    };
    {
        LoopbackClient slow(server.Port());
        slow.Send("GET / HTTP/1.0\r\n");
        EXPECT_EQ(slow.ReadToEnd().bytes, PageResponseBytes({"page"}));
        // One byte every 20 ms: read away at first, refused once the time is up.
        const std::size_t sent = sendUntilRefused(slow, 1, 250, 20ms);
        EXPECT_GT(sent, 1u);
        EXPECT_LT(sent, 250u);
    }
    {
        LoopbackClient flood(server.Port());
        flood.Send("GET / HTTP/1.0\r\n");
        EXPECT_EQ(flood.ReadToEnd().bytes, PageResponseBytes({"page"}));
        // With 16 KiB chunks and no pause, the 64 KiB byte bound closes the connection well before
        // 300 ms pass. Socket buffers can take more than 64 KiB before sends fail, so only the
        // upper bound is checked.
        const std::size_t sent = sendUntilRefused(flood, 16 * 1024, 64 * 1024 * 1024, 0ms);
        EXPECT_LT(sent, 64u * 1024 * 1024);
    }
}

// Beyond its cap the server closes the connection that has been idle
// longest, so that every new client is still served; a client that has just
// sent something is not idle.
TEST(PageServer, BeyondTheCapTheConnectionIdleLongestMakesRoom) {
    constexpr int kCap = 4;
    PageServer::Options options = AnyPort();
    // With maxConnections at 4, the fifth connection makes the server close one of the four.
    options.maxConnections = kCap;
    PageServer server(options);
    server.SetPage(SamplePageLines());
    server.Start();

    std::vector<std::unique_ptr<LoopbackClient>> clients;
    const auto connect = [&] {
        clients.push_back(std::make_unique<LoopbackClient>(server.Port()));
        EXPECT_EQ(clients.back()->ReadBytes(SampleResponse().size()), SampleResponse()) << clients.size() - 1;
    };
    for (int i = 0; i < kCap; ++i) connect();

    // The first client sends part of its line, so the second is now idle longest.
    clients[0]->Send("GE");
    std::this_thread::sleep_for(100ms);
    // Clients 4, 5 and 6 connect in turn and evict 1, 2 and 3, the idlest each time. Client 0
    // restarted its idle time by sending "GE", so it outlasts them.
    for (int evicted : {1, 2, 3}) {
        connect();
        EXPECT_TRUE(clients[static_cast<std::size_t>(evicted)]->ClosedWithin(2s)) << evicted;
    }
    for (int kept : {0, 4, 5, 6}) EXPECT_FALSE(clients[static_cast<std::size_t>(kept)]->ClosedWithin(100ms)) << kept;

    // The one that was active is served to the end as usual.
    clients[0]->Send("T / HTTP/1.0\r\n\r\n");
    const auto rest = clients[0]->ReadToEnd();
    EXPECT_EQ(rest.end, End::Closed);
    // Client 0 read its page when it connected, so finishing its line brings only the close.
    EXPECT_EQ(rest.bytes, "");
}

// Without SetPage, an idle client receives nothing and stays open, and a client sending a line is
// closed with nothing written.
TEST(PageServer, WithNoPageBuiltNothingIsWritten) {
    PageServer server(AnyPort());
    server.Start();
    LoopbackClient idle(server.Port());
    std::string before;
    EXPECT_FALSE(idle.ClosedWithin(300ms, &before));
    EXPECT_EQ(before, "");

    LoopbackClient client(server.Port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    const auto received = client.ReadToEnd();
    EXPECT_EQ(received.end, End::Closed);
    EXPECT_EQ(received.bytes, "");
}

TEST(PageServer, RefusesATakenPortAndBindsAgainOnceItIsFree) {
    PageServer first(AnyPort());
    first.Start();
    EXPECT_TRUE(first.IsActive());

    PageServer::Options same;
    same.port = first.Port();
    // The second server asks for the exact port the first one holds.
    PageServer second(same);
    try {
        second.Start();
        FAIL() << "a taken port must not start";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kPortTaken);
    }
    EXPECT_FALSE(second.IsActive());
    // A failed Start leaves the server inactive with Port() at 0.
    EXPECT_EQ(second.Port(), 0);

    // Once the port is free (and after served connections), it binds again.
    first.SetPage({"x"});
    LoopbackClient client(first.Port());
    client.Send("\n");
    client.ReadToEnd();
    first.Stop();
    // The port is bound again right after the first server has served a connection and stopped.
    second.Start();
    EXPECT_TRUE(second.IsActive());
}

TEST(PageServer, StopClosesEveryConnectionAndAStopThatOverrunsIsReported) {
    PageServer::Options options = AnyPort();
    // The stop timeout is 200 ms, and the afterLoop hook sleeps 600 ms while slow is set: three
    // times that time.
    options.stopTimeout = 200ms;
    std::atomic<bool> slow = false;
    options.afterLoop = [&slow] {
        if (slow) std::this_thread::sleep_for(600ms);
    };
    PageServer server(options);
    server.SetPage({"one"});
    server.Start();
    const std::uint16_t port = server.Port();

    LoopbackClient idle(port);
    EXPECT_FALSE(idle.ClosedWithin(200ms));
    server.Stop();
    EXPECT_FALSE(server.IsActive());
    const auto rest = idle.ReadToEnd(2s);
    // Stop ends the idle connection; either an orderly close or a reset is accepted.
    EXPECT_NE(rest.end, End::TimedOut) << "the stop closes open connections";
    // A fresh client cannot connect because the listener is gone.
    EXPECT_FALSE(LoopbackClient().Connect(port)) << "the stop closes the listener";

    server.Start();
    slow = true;
    try {
        server.Stop();
        FAIL() << "the stop took longer than its time";
    } catch (const UserError& e) {
        // A stop that runs past stopTimeout throws this message but still leaves IsActive false.
        EXPECT_STREQ(e.what(), "Terminate Thread Timeout");
    }
    EXPECT_FALSE(server.IsActive());
    slow = false;
    server.Start();  // waits for the thread left behind
    EXPECT_TRUE(server.IsActive());
}

TEST(CallLogPageRebuild, ReplacesThePageAndStartsOnlyWhenEnabled) {
    PageServer server(AnyPort());
    server.Start();
    LoopbackClient before(server.Port());

    // The third argument decides whether the server runs after the rebuild: true here, false in
    // the next step.
    RebuildCallLogPage(server, {"first"}, true);
    ASSERT_TRUE(server.IsActive());
    // The client that connected before the rebuild is closed by it.
    EXPECT_NE(before.ReadToEnd(2s).end, End::TimedOut) << "a rebuild closes the open connections";
    {
        LoopbackClient client(server.Port());
        client.Send("\n");
        EXPECT_EQ(client.ReadToEnd().bytes, PageResponseBytes({"first"}));
    }

    RebuildCallLogPage(server, {"second"}, false);
    // With false, the rebuild stops the server.
    EXPECT_FALSE(server.IsActive());

    RebuildCallLogPage(server, {"third"}, true);
    ASSERT_TRUE(server.IsActive());
    LoopbackClient client(server.Port());
    client.Send("\n");
    EXPECT_EQ(client.ReadToEnd().bytes, PageResponseBytes({"third"}));
}

TEST(CallLogPageRebuild, AFailedStartIsThrownWithTheNewPageInPlace) {
    PageServer holder(AnyPort());
    holder.Start();
    PageServer::Options same;
    same.port = holder.Port();
    PageServer server(same);

    // Two attempts show a failed rebuild can be repeated, each throwing the taken-port message and
    // leaving the server inactive.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            RebuildCallLogPage(server, {"new page"}, true);
            FAIL() << "the port is taken";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), kPortTaken);
        }
        EXPECT_FALSE(server.IsActive());
    }

    holder.Stop();
    server.Start();  // as ticking the box would
    LoopbackClient client(server.Port());
    client.Send("\n");
    // Start alone, with no SetPage, serves the page the failed rebuild left in place.
    EXPECT_EQ(client.ReadToEnd().bytes, PageResponseBytes({"new page"}));
}

}  // namespace
