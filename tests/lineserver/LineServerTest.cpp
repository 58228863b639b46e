// The line server with clients of its own on 127.0.0.1: start-up lines, live
// lines, messages passed on, and clients that leave or are sent away.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/files/UserError.h"
#include "app/lineserver/LineServer.h"
#include "tests/lineserver/LineServerClients.h"
#include "tests/support/Files.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using linetest::LoopbackSettings;
using linetest::SampleCall;
using linetest::StartupBlock;
using webtest::LoopbackClient;

// Parses "YYYY-MM-DD" and "HH:MM" for ReadCallLogHistory. If either sscanf fills fewer fields, the
// result is nullopt. For "2026-03-07" and "10:15" it gives year 2026, month 3, day 7, hour 10 and
// minute 15.
std::optional<LineCallTime> ReadIsoTime(std::string_view date, std::string_view time) {
    LineCallTime t;
    if (std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d", &t.year, &t.month, &t.day) != 3 ||
        std::sscanf(std::string(time).c_str(), "%2d:%2d", &t.hour, &t.minute) != 2) {
        return std::nullopt;
    }
    return t;
}

// Header row of every log written here: ten tab-separated columns ending in CRLF, the same shape
// as the data rows.
const std::string kTitleRow = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";

TEST(LineServer, StartupLinesForEachStateOfTheCallLog) {
    testsupport::TempFolder folder;
    // The rows are newest first, but the expected startup lines are oldest first, so the withheld
    // call of the 6th leads. The asterisk in a name comes back as a space. The withheld number and
    // the unknown caller come back as PRIVATE and NO NAME.
    const std::string filled = folder.Write(
        "filled.log", kTitleRow + "2026-03-07\t10:15\tBLK\t0900111\tSpam*Ltd\t\t\t\t\t\r\n" +
                          "2026-03-07\t09:05\tOUT\t555\tBob\t\t\t00:01:00\t\t\r\n" +
                          "2026-03-06\t18:30\tIN\tNumber Withheld\tUnknown Caller\t\t\t\t\t\r\n");
    // Only the header and one row of empty fields. The log exists but holds no calls, so the block
    // ends with Empty rather than NoLog.
    const std::string empty = folder.Write("empty.log", kTitleRow + "\t\t\t\t\t\t\t\t\t\r\n");
    const std::string withheld = "CIDLOG: *DATE*03062026*TIME*1830*LINE*-*NMBR*PRIVATE*MESG*NONE*NAME*NO NAME*\n";
    const std::string out = "OUTLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*555*MESG*NONE*NAME*Bob*\n";
    const std::string blocked = "HUPLOG: *DATE*03072026*TIME*1015*LINE*-*NMBR*0900111*MESG*NONE*NAME*Spam Ltd*\n";

    struct Case {
        const char* what;
        std::string path;
        std::size_t logCalls;
        std::string expected;
    };
    // logCalls limits both the history read and what is sent. 2 keeps the two newest, still oldest
    // first. 0 ends with NotSent even though the log has calls.
    const std::vector<Case> cases = {
        {"no calls.log", folder.File("missing.log"), 1000, StartupBlock({}, CallLogEnd::NoLog)},
        {"empty calls.log", empty, 1000, StartupBlock({}, CallLogEnd::Empty)},
        {"filled calls.log", filled, 1000, StartupBlock({withheld, out, blocked}, CallLogEnd::Sent)},
        {"the newest two", filled, 2, StartupBlock({out, blocked}, CallLogEnd::Sent)},
        {"none asked for", filled, 0, StartupBlock({}, CallLogEnd::NotSent)},
    };
    for (const auto& c : cases) {
        LineServer server;
        LineServerSettings settings = LoopbackSettings();
        settings.logCalls = c.logCalls;
        server.SetHistory(ReadCallLogHistory(c.path, c.logCalls, ReadIsoTime));
        server.Start(settings);
        LoopbackClient client(server.Port());
        // The exact block must arrive, and then nothing more within 50 ms.
        EXPECT_EQ(client.ReadBytes(c.expected.size()), c.expected) << c.what;
        EXPECT_EQ(client.ReadFor(50ms), "") << c.what;
        server.Stop();
    }
}

TEST(LineServer, LiveLinesReachEveryClientAndJoinTheCallLogLines) {
    LineServer server;
    LineServerSettings settings = LoopbackSettings();
    settings.lineId = "Home";
    settings.logCalls = 2;
    // The history is present but holds no calls, so the first clients get the Empty end.
    server.SetHistory(LineHistory{true, {}});
    server.Start(settings);
    const std::string startup = StartupBlock({}, CallLogEnd::Empty);
    LoopbackClient first(server.Port());
    LoopbackClient second(server.Port());
    ASSERT_EQ(first.ReadBytes(startup.size()), startup);
    ASSERT_EQ(second.ReadBytes(startup.size()), startup);

    const LineCall in = SampleCall(1);
    const LineCall out = SampleCall(2, LineCallKind::Outgoing);
    const LineCall blocked = SampleCall(3, LineCallKind::Blocked);
    server.PublishCall(in);
    server.PublishCall(out);
    server.PublishCall(blocked);
    const std::string live = LiveCallLine(in, "Home") + LiveCallLine(out, "Home") + LiveCallLine(blocked, "Home");
    // Live lines start with "CID: ", not with the log prefixes used in the startup block.
    EXPECT_EQ(live.substr(0, 5), "CID: ");
    EXPECT_EQ(first.ReadBytes(live.size()), live);
    EXPECT_EQ(second.ReadBytes(live.size()), live);

    // A client that comes later is sent the newest two as call-log lines.
    const std::string later = StartupBlock({LogCallLine(out, "Home"), LogCallLine(blocked, "Home")}, CallLogEnd::Sent);
    // The published calls joined the history, so the end is Sent even though the history began
    // empty.
    LoopbackClient third(server.Port());
    EXPECT_EQ(third.ReadBytes(later.size()), later);

    // Calls published while stopped are there for the next start.
    server.Stop();
    const LineCall whileStopped = SampleCall(4);
    server.PublishCall(whileStopped);
    // The history outlives Stop. With whileStopped added and logCalls 2, the incoming call drops
    // out.
    server.Start(settings);
    const std::string afterRestart =
        StartupBlock({LogCallLine(blocked, "Home"), LogCallLine(whileStopped, "Home")}, CallLogEnd::Sent);
    LoopbackClient fourth(server.Port());
    EXPECT_EQ(fourth.ReadBytes(afterRestart.size()), afterRestart);
}

TEST(LineServer, MessagesArePassedOnAndGoodbyeCloses) {
    LineServer server;
    server.Start(LoopbackSettings());
    // No history was set, so the block ends with NoLog.
    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);
    LoopbackClient sender(server.Port());
    LoopbackClient a(server.Port());
    LoopbackClient b(server.Port());
    for (auto* client : {&sender, &a, &b}) ASSERT_EQ(client->ReadBytes(startup.size()), startup);

    const std::string message = "MSG: Door bell \xC3\xA9 *DATE*01012026*";
    // Only the MSG line is passed on, without its CR. The empty lines, the REQ line and "GOODBYE
    // please" are dropped, because only a line that is exactly GOODBYE ends the client.
    sender.Send("\r\n\nREQ: DIAL 123\nGOODBYE please\n" + message + "\r\n");
    EXPECT_EQ(a.ReadBytes(message.size() + 1), message + "\n");
    EXPECT_EQ(b.ReadBytes(message.size() + 1), message + "\n");
    EXPECT_EQ(sender.ReadFor(100ms), "") << "no answer to any line, and no echo";
    EXPECT_EQ(a.ReadFor(20ms), "");

    // The longest line allowed is passed on; one byte more drops its sender.
    const std::string longest = "MSG: " + std::string(kMaxClientLineBytes - 5, 'x');
    a.Send(longest + "\n");
    EXPECT_EQ(b.ReadBytes(longest.size() + 1), longest + "\n");
    a.Send(longest + "y\n");
    EXPECT_TRUE(a.ClosedWithin(5s, nullptr)) << "a line over the limit";

    sender.Send("GOODBYE\n");
    std::string before;
    // The sender had received a's longest line before it was closed. a's over-long line never
    // reached it.
    EXPECT_TRUE(sender.ClosedWithin(5s, &before));
    EXPECT_EQ(before, longest + "\n") << "what came before it left";

    // The one left is still served.
    server.PublishCall(SampleCall(7));
    // No lineId was set, so the live line carries "-".
    const std::string line = LiveCallLine(SampleCall(7), "-");
    EXPECT_EQ(b.ReadBytes(line.size()), line);
}

TEST(LineServer, ClientsOutsideTheAllowedRangesAreClosedAtOnce) {
    struct Case {
        const char* allowFrom;
        bool served;
    };
    const std::vector<Case> cases = {
        {"10.0.0.0/8, fd00::/8", false},
        {"not a range", false},
        {"127.0.0.1/32", true},
        {"::ffff:127.0.0.0/104", true},
        {"", true},  // the default takes loopback in
    };
    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);
    for (const auto& c : cases) {
        LineServer server;
        server.Start(LoopbackSettings(c.allowFrom));
        LoopbackClient client(server.Port());
        std::string before;
        if (c.served) {
            // A served client must still be open after 200 ms and must have received exactly the
            // startup block. A refused one is closed before anything is sent.
            EXPECT_FALSE(client.ClosedWithin(200ms, &before)) << c.allowFrom;
            EXPECT_EQ(before, startup) << c.allowFrom;
        } else {
            EXPECT_TRUE(client.ClosedWithin(5s, &before)) << c.allowFrom;
            EXPECT_EQ(before, "") << c.allowFrom;
        }
    }
    LineServer server;
    server.Start(LoopbackSettings("bad, 127.0.0.1, ::1/200"));
    EXPECT_EQ(server.RejectedRanges(), (std::vector<std::string>{"bad", "::1/200"}));
}

// A client on IPv6 loopback reaches the same socket as the IPv4 ones, and
// is matched against the IPv6 ranges.
TEST(LineServer, IPv6ClientsAreMatchedByTheirOwnRanges) {
    const std::string startup = StartupBlock({}, CallLogEnd::NoLog);
    for (const auto& [allowFrom, served] : std::vector<std::pair<const char*, bool>>{
             {"::1", true}, {"", true}, {"127.0.0.0/8", false}, {"fd00::/8", false}}) {
        LineServer server;
        server.Start(LoopbackSettings(allowFrom));
        // A plain IPv6 socket to ::1 on the server's port. If the socket or the connect fails, the
        // rest of the test is skipped.
        UniqueFd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(server.Port());
        if (!fd || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            GTEST_SKIP() << "no IPv6 loopback here";
        }
        pollfd p{fd.Get(), POLLIN, 0};
        std::string received;
        char buffer[512];
        // Reading stops when the startup block's size is reached, when the peer closes (recv
        // returns 0 or less), or after 2 s with nothing. A refused client ends with nothing
        // received.
        while (::poll(&p, 1, 2000) > 0) {
            const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            if (received.size() >= startup.size()) break;
        }
        EXPECT_EQ(received, served ? startup : "") << allowFrom;
    }
}

TEST(LineServer, PortTakenIsReportedAndTheServerStaysStopped) {
    LineServer first;
    first.Start(LoopbackSettings());
    LineServer second;
    LineServerSettings settings = LoopbackSettings();
    settings.port = first.Port();
    // first already holds the port, so Start throws UserError. second is left inactive with port
    // 0.
    EXPECT_THROW(second.Start(settings), UserError);
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(second.Port(), 0);
}

}  // namespace
