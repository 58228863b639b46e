// The real program with the line server switched on, the unit emulator
// behind the line relay, and clients of the test's own: what a client is
// sent at connect, before and after calls, the live lines of an incoming
// and an outgoing call, and a client from outside the allowed ranges.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "app/web/UniqueFd.h"
#include "tests/endtoend/LineFixture.h"
#include "tests/web/LoopbackClient.h"

namespace {

using namespace std::chrono_literals;
using endtoend::CallRows;
using webtest::LoopbackClient;
using SteadyClock = std::chrono::steady_clock;

const std::string kStartupEnd = "300 End of connection startup\n";

// A port nobody listens on now (the system's pick, given back at once).
std::uint16_t FreePort() {
    UniqueFd probe(::socket(AF_INET6, SOCK_STREAM, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    socklen_t length = sizeof address;
    if (::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no free port";
        return 0;
    }
    return ntohs(address.sin6_port);
}

// What the client receives until `ending` has come (or the step's time is up).
std::string ReadUntil(LoopbackClient& client, const std::string& ending) {
    std::string received;
    const auto deadline = SteadyClock::now() + endtoend::kStepTimeout;
    while (received.find(ending) == std::string::npos && SteadyClock::now() < deadline)
        received += client.ReadFor(100ms);
    return received;
}

// Today in a call line's form (mmddyyyy); the test does not run across midnight.
std::string TodayAsCallDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m%d%Y", &local);
    return text;
}

// A call line of today with the given label, number and name, LINE "Kitchen".
std::regex CallLine(const std::string& label, const std::string& number, const std::string& name) {
    return std::regex(label + ": \\*DATE\\*" + TodayAsCallDate() +
                      "\\*TIME\\*([01][0-9]|2[0-3])[0-5][0-9]\\*LINE\\*Kitchen\\*NMBR\\*" + number +
                      "\\*MESG\\*NONE\\*NAME\\*" + name + "\\*\n");
}

class LineServerEndToEnd : public endtoend::LineEndToEnd {
protected:
    void SetUp() override {
        LineEndToEnd::SetUp();
        port_ = FreePort();
        // 127.0.0.1 alone: a client from another loopback address is outside.
        folder_.Write("integrations.ini", "[Server]\r\nEnabled=1\r\nPort=" + std::to_string(port_) +
                                              "\r\nLineId=Kitchen\r\nAllowFrom=127.0.0.1/32\r\n");
    }

    std::uint16_t port_ = 0;
};

TEST_F(LineServerEndToEnd, ClientsGetTheCallLogAtConnectAndEveryCallAsItHappens) {
    ASSERT_NO_FATAL_FAILURE(StartAll());
    const std::string greeting = "200 Server: Brisa Ringlore V1.5h XP\n210 API: 1.0 Feature Set 1\n";

    // Before any call there is no calls.log.
    LoopbackClient early(port_);
    EXPECT_EQ(ReadUntil(early, kStartupEnd), greeting + "253 No Call log\n" + kStartupEnd) << Diagnostics();

    // An incoming call with no name, as its number arrives.
    Play("ring 07700900555");
    const std::string cid = ReadUntil(early, "\n");
    EXPECT_TRUE(std::regex_match(cid, CallLine("CID", "07700900555", "NO NAME"))) << cid << Diagnostics();

    // An outgoing call once the handset is down and the number is complete.
    Play("offhook");
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("ack to status off hook", 1));
    Play("dial 01614960123");
    ASSERT_TRUE(AwaitRows([](const CallRows& rows) { return endtoend::DataRows(rows) == 2; }, "the dialled call"));
    EXPECT_EQ(early.ReadFor(300ms), "") << "a line before the number is complete";
    Play("onhook");
    const std::string out = ReadUntil(early, "\n");
    EXPECT_TRUE(std::regex_match(out, CallLine("OUT", "01614960123", ""))) << out << Diagnostics();

    // A client that comes now is sent both calls, oldest first, with the
    // log's labels.
    LoopbackClient late(port_);
    const std::string startup = ReadUntil(late, kStartupEnd);
    const std::string cidLog = std::regex_replace(cid, std::regex("^CID: "), "CIDLOG: ");
    const std::string outLog = std::regex_replace(out, std::regex("^OUT: "), "OUTLOG: ");
    EXPECT_EQ(startup, greeting + cidLog + outLog + "250 End of call log\n" + kStartupEnd) << Diagnostics();

    // A client from 127.0.0.2 is outside 127.0.0.1/32: closed, sent nothing.
    LoopbackClient outsider;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(outsider.Fd(), reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    ASSERT_TRUE(outsider.Connect(port_));
    std::string before;
    EXPECT_TRUE(outsider.ClosedWithin(10s, &before));
    EXPECT_EQ(before, "");

    // The clients inside are served still.
    Play("withheld");
    const std::string withheld = ReadUntil(late, "\n");
    EXPECT_TRUE(std::regex_match(withheld, CallLine("CID", "PRIVATE", "[^*]*"))) << withheld << Diagnostics();
    EndWithSigterm();

    // Started again, the program sends the calls of the calls.log it loaded.
    ASSERT_NO_FATAL_FAILURE(StartProgram(2));
    LoopbackClient next(port_);
    const std::string withheldLog = std::regex_replace(withheld, std::regex("^CID: "), "CIDLOG: ");
    EXPECT_EQ(ReadUntil(next, kStartupEnd),
              greeting + cidLog + outLog + withheldLog + "250 End of call log\n" + kStartupEnd)
        << Diagnostics();
    EndWithSigterm();
}

}  // namespace
