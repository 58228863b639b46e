// SerialPort with platform calls made to fail, writes held back and a device
// that pretends to have modem lines.

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FaultyPlatform.h"
#include "LinkLikeSetup.h"
#include "RecordingPortHandler.h"
#include "control/serial/SerialPort.h"
#include "control/serial/SerialPortTestAccess.h"
#include "control/serial/WriteRequest.h"
#include "tests/support/Terminal.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtyPair;

using Errors = std::vector<std::string>;

// The pointer is into s, so s must outlive every use of it, including queued writes.
const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Tests done before the deadline, so a predicate already true succeeds even with ms 0; otherwise
// it sleeps 2 ms between tests and returns false once the time is up.
template <typename Predicate>
bool Eventually(Predicate done, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One platform call failing, and what the owner and the port show for it.
struct FaultCase {
    const char* name;
    Op op;
    int nth;  // 0: every call
    int error;
    bool modemLines;
    Errors errors;    // exactly these reports, in order, up to and including the close
    bool opens;       // OpenPort returns a descriptor
    int pending;      // ThreadsPending after OpenPort
    bool staysOpen;   // still open once the reports have come
    // What ClosePort returns: 48 in the rows whose OpenPort failed, 0 in the others.
    int closeResult;
    bool reportedByClose = false;  // the one report comes from ClosePort
};

// gtest calls this to print a parameter, so failures name the row instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SerialPortFault : public ::testing::TestWithParam<FaultCase> {};

// Each row sets one failing call before OpenPort, then checks the descriptor, pending threads,
// open state, close result and the exact reports, each with the row's errno.
TEST_P(SerialPortFault, ReportsTheTextWithItsEffect) {
    const FaultCase& c = GetParam();
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    FaultyPlatform platform;
    platform.modemLines = c.modemLines;
    // With nth 0 every call of the op fails, as in no_modem_lines and no_stop_signal.
    platform.FailCall(c.op, c.nth, c.error);
    RecordingPortHandler owner;
    SerialPort port(&owner, platform);
    ConfigureLikeLink(port, pty.SlavePath());

    const int fd = port.OpenPort();
    EXPECT_EQ(fd >= 0, c.opens);
    EXPECT_EQ(port.ThreadsPending(), c.pending);
    if (c.staysOpen) {
        // Reports made on the threads arrive in their own time.
        owner.WaitForErrors(c.reportedByClose ? 0 : c.errors.size(), 2000);
        EXPECT_TRUE(port.IsOpen());
    } else {
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_EQ(port.ClosePort(), c.closeResult);
    EXPECT_EQ(owner.Errors(), c.errors);
    // Every report here stands for the failing call, so each carries its
    // errno, even where the port makes other calls before it reports.
    EXPECT_EQ(owner.OsErrors(), std::vector<int>(c.errors.size(), c.error));
    EXPECT_FALSE(port.IsOpen());
    // The close must have reached the descriptor the platform opened; rows whose OpenPort failed
    // are not checked here.
    if (platform.DeviceFd() >= 0 && c.opens) {
        EXPECT_TRUE(platform.WasClosed(platform.DeviceFd()));
    }
}

// Shared by the rows where open or taking exclusive use fails.
const char* const kOpenFailed = "CreateFile returned invalid handle";

// The generator names each test after its row, as
// Table/SerialPortFault.ReportsTheTextWithItsEffect/open. Rows tell calls apart by nth:
// GetAttributes 1 is the save and 2 the read; SetAttributes 2 and DropModemLines 2 are the close's
// calls after one made at open; StartThread 1 is the reader and 2 the writer. ENOTTY on exclusive
// use or on every modem-line raise is accepted without a report.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialPortFault,
    ::testing::Values(
        // The open.
        FaultCase{"open", Op::Open, 1, ENOENT, false, {kOpenFailed}, false, 3, false, 48},
        FaultCase{"exclusive", Op::TakeExclusive, 1, EIO, false, {kOpenFailed}, false, 3, false, 48},
        FaultCase{"exclusive_unsupported", Op::TakeExclusive, 1, ENOTTY, false, {}, true, 0, true, 0},
        FaultCase{"save_attributes", Op::GetAttributes, 1, EIO, false, {"GetCommTimeouts"}, true, 0, true, 0},
        FaultCase{"read_attributes", Op::GetAttributes, 2, EIO, false, {"GetCommState"}, true, 0, true, 0},
        FaultCase{"set_attributes", Op::SetAttributes, 1, EIO, false, {"SetCommState"}, true, 0, true, 0},
        FaultCase{"raise_dtr", Op::RaiseModemLines, 1, EIO, true, {"EscapeCommFunction (SETDTR)"}, true, 0, true, 0},
        FaultCase{"drop_rts", Op::DropModemLines, 1, EIO, true, {"EscapeCommFunction (CLRRTS)"}, true, 0, true, 0},
        FaultCase{"no_modem_lines", Op::RaiseModemLines, 0, ENOTTY, true, {}, true, 0, true, 0},
        FaultCase{"no_stop_signal", Op::CreateSignal, 0, EMFILE, false,
                  {"CreateEvent (Thread exit event)", "CreateEvent (Thread exit event)"}, false, 3, false, 48},
        // Starting the threads: fatal, the port is closed and OpenPort fails.
        FaultCase{"reader_thread", Op::StartThread, 1, EAGAIN, false, {"CreateThread(Reader/Status)"}, false, 3, false, 48},
        FaultCase{"writer_thread", Op::StartThread, 2, EAGAIN, false, {"Cannot CreateThread (Writer)"}, false, 1, false, 48},
        FaultCase{"request_store", Op::AllocatePool, 1, ENOMEM, false, {"HeapCreate (write request heap)"}, false, 1, false, 48},
        FaultCase{"request_signal", Op::CreateSignal, 2, EMFILE, false, {"CreateEvent(write request event)"}, false, 1, false, 48},
        // On the threads, not fatal.
        FaultCase{"modem_status", Op::GetModemLines, 1, EIO, true, {"GetCommModemStatus"}, true, 0, true, 0},
        FaultCase{"error_counters", Op::GetErrorCounters, 1, EIO, true, {"ClearCommError"}, true, 0, true, 0},
        FaultCase{"queue_counts", Op::InputQueued, 1, EIO, false, {"ClearCommError"}, true, 0, true, 0},
        FaultCase{"reader_wait", Op::PollRead, 1, ENOMEM, false,
                  {"WaitForMultipleObjects(Reader & Status handles)"}, true, 0, true, 0},
        FaultCase{"writer_wait", Op::PollRequests, 1, ENOMEM, false, {"WaitForMultipleObjects( writer proc )"}, true, 0, true, 0},
        // The close.
        FaultCase{"drop_dtr", Op::DropModemLines, 2, EIO, true, {"EscapeCommFunction(CLRDTR)"}, true, 0, true, 0, true},
        FaultCase{"restore_attributes", Op::SetAttributes, 2, EIO, false,
                  {"SetCommTimeouts (Restoration to original)"}, true, 0, true, 0, true},
        FaultCase{"purge", Op::Flush, 1, EIO, false, {"PurgeComm"}, true, 0, true, 0, true}),
    [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });

// A port opened on a pty with the given platform; the owner records.
class FaultFixture : public ::testing::Test {
protected:
    // The port is built here rather than in the fixture, so a test can set faults and timings on
    // platform before OpenPort. ThreadsPending 0 shows OpenPort waited for both threads.
    void Open() {
        ASSERT_TRUE(pty.Ok());
        port = std::make_unique<SerialPort>(&owner, platform);
        ConfigureLikeLink(*port, pty.SlavePath());
        ASSERT_GE(port->OpenPort(), 0);
        ASSERT_EQ(port->ThreadsPending(), 0);
    }

    PtyPair pty{PtyPair::Line::AsOpened};
    FaultyPlatform platform;
    RecordingPortHandler owner;
    // Declared last, so it is destroyed first, before the owner and platform it refers to.
    std::unique_ptr<SerialPort> port;
};

// GetAttributes call 1 is the save of the original attributes. Without it the close must set
// nothing, so the count taken before ClosePort must not change.
TEST_F(FaultFixture, NothingRestoredWhenTheAttributesCouldNotBeSaved) {
    platform.FailCall(Op::GetAttributes, 1, EIO);
    Open();
    const int setsWhileOpen = platform.Calls(Op::SetAttributes);
    EXPECT_EQ(port->ClosePort(), 0);
    EXPECT_EQ(platform.Calls(Op::SetAttributes), setsWhileOpen);
}

// Every thread body starts 150 ms late, yet Open still sees no pending threads, so OpenPort waits
// for them rather than racing them.
TEST_F(FaultFixture, SlowThreadsStillFinishStartingBeforeOpenReturns) {
    platform.threadStartDelayMs = 150;
    Open();  // asserts ThreadsPending() == 0 straight after OpenPort
    EXPECT_EQ(port->ClosePort(), 0);
}

// QueueWrite still accepts the request; the writer's failed Write then ends both threads and
// closes the port, leaving ClosePort nothing to close.
TEST_F(FaultFixture, WriteFailureEndsTheSession) {
    platform.FailCall(Op::Write, 1, EIO);
    Open();
    const std::string text = "AB";
    EXPECT_EQ(port->QueueWrite(Bytes(text), 2), 1);
    ASSERT_TRUE(platform.WaitThreadsEnded(2, 3000));
    EXPECT_EQ(owner.Errors(), Errors{"WriteFile (in Writer)"});
    EXPECT_EQ(owner.OsErrors(), std::vector<int>{EIO});
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(port->ClosePort(), SERIAL_PORT_NOT_OPEN);
}

TEST_F(FaultFixture, ReadFailuresEndTheSessionWithTheTextOfWhereTheyHappen) {
    struct Case {
        int failingRead;
        std::string delivered;
        const char* text;
    };
    // Reads are capped to one byte, so the second read is part of the same
    // chunk: the first byte is delivered before the report.
    const Case cases[] = {{1, "", "ReadFile in ReaderAndStatusProc"},
                          {2, "a", "GetOverlappedResult (in Reader)"}};
    for (const Case& c : cases) {
        // Each case gets its own pty, platform and port, because the read fault must be set before
        // OpenPort.
        PtyPair link{PtyPair::Line::AsOpened};
        ASSERT_TRUE(link.Ok());
        FaultyPlatform faulty;
        faulty.maxReadSize = 1;
        faulty.FailCall(Op::Read, c.failingRead, EIO);
        RecordingPortHandler recorder;
        SerialPort serial(&recorder, faulty);
        ConfigureLikeLink(serial, link.SlavePath());
        ASSERT_GE(serial.OpenPort(), 0);
        link.Write("abc");
        ASSERT_TRUE(faulty.WaitThreadsEnded(2, 3000));
        EXPECT_EQ(recorder.Errors(), Errors{c.text});
        EXPECT_EQ(recorder.OsErrors(), std::vector<int>{EIO});
        EXPECT_EQ(recorder.Data(), c.delivered);
        EXPECT_FALSE(serial.IsOpen());
        EXPECT_TRUE(faulty.WasClosed(faulty.DeviceFd()));
    }
}

TEST_F(FaultFixture, UnknownRequestKindIsReportedAndSkipped) {
    Open();
    const std::string ok = "OK";
    const std::string never = "never";
    // Kind 3 is no kind the writer knows. It is queued first, reported with errno 0 and skipped,
    // and the two requests behind it still go out: "OK" as a buffer, then 'Z' passed as the byte
    // argument with no buffer.
    ASSERT_EQ(SerialPortTestAccess::QueueRequest(*port, 3, Bytes(never), 5, 0), 1);
    ASSERT_EQ(SerialPortTestAccess::QueueRequest(*port, WRITE_REQUEST_BUFFER, Bytes(ok), 2, 0), 1);
    ASSERT_EQ(SerialPortTestAccess::QueueRequest(*port, WRITE_REQUEST_BYTE, nullptr, 0, 'Z'), 1);
    EXPECT_EQ(pty.ReadText(3, 2000ms), "OKZ");
    EXPECT_EQ(owner.Errors(), Errors{"Bad write request"});
    EXPECT_EQ(owner.OsErrors(), std::vector<int>{0}) << "no system call failed";
    EXPECT_EQ(port->ClosePort(), 0);
}

TEST_F(FaultFixture, FailedWakeLeavesTheRequestForTheNextOne) {
    Open();
    // Counts the RaiseSignal calls OpenPort already made, so only the wake of the first QueueWrite
    // fails.
    platform.FailCall(Op::RaiseSignal, platform.Calls(Op::RaiseSignal) + 1, EIO);
    const std::string first = "first";
    const std::string second = "+second";
    EXPECT_EQ(port->QueueWrite(Bytes(first), 5), 1);
    // Checked without waiting, so the report is made on the caller's thread before QueueWrite
    // returns.
    EXPECT_EQ(owner.Errors(), Errors{"SetEvent( writer packet )"});
    EXPECT_EQ(owner.OsErrors(), std::vector<int>{EIO});
    // 200 ms with nothing read shows the request sat unsent; the next QueueWrite's wake sends
    // both, 5 + 7 = 12 bytes in order.
    EXPECT_EQ(pty.ReadText(5, 200ms), "");  // the writer was not woken
    EXPECT_EQ(port->QueueWrite(Bytes(second), 7), 1);
    EXPECT_EQ(pty.ReadText(12, 2000ms), "first+second");
    EXPECT_EQ(port->ClosePort(), 0);
}

TEST_F(FaultFixture, FullStoreRefusesRequestsUntilTheWriterCatchesUp) {
    // A command that finds the store full is reported; a reply is dropped
    // without a word, unless the store could not grow for want of memory.
    struct Case {
        bool reply;
        bool growthFails;
        std::size_t blocks;
        std::vector<int> osErrors;  // of the reports; a full store is no system error
    };
    // A command that fills a growable store is refused once with errno 0 at two blocks; with
    // growth failing it stops at one block and reports ENOMEM. A reply is refused silently unless
    // growth failed.
    for (const Case& c : {Case{false, false, 2, {0}}, Case{false, true, 1, {ENOMEM}}, Case{true, false, 2, {}},
                          Case{true, true, 1, {ENOMEM}}}) {
        SCOPED_TRACE(testing::Message() << (c.reply ? "reply" : "command") << ", growth fails " << c.growthFails);
        const auto queue = [&](SerialPort& target, const std::uint8_t* byte) {
            return c.reply ? target.QueueReply(byte, 1) : target.QueueWrite(byte, 1);
        };
        PtyPair link{PtyPair::Line::AsOpened};
        ASSERT_TRUE(link.Ok());
        FaultyPlatform held;
        // A 256-byte page keeps blocks small, so the store fills well within the 600 test bytes.
        held.pageSize = 256;
        held.HoldWrites();
        RecordingPortHandler recorder;
        SerialPort serial(&recorder, held);
        ConfigureLikeLink(serial, link.SlavePath());
        ASSERT_GE(serial.OpenPort(), 0);
        if (c.growthFails) {
            // Set after OpenPort, so the block allocated at open succeeds and every later growth
            // fails.
            held.FailCall(Op::AllocatePool, 0, ENOMEM);
        }

        // Two records are the queue's ends; the one being written stays queued.
        const std::size_t capacity = c.blocks * (2 * 256 / sizeof(WriteRequest)) - 2;
        // Values 1 to 250 repeat, so no request starts with a zero byte, which QueueWrite refuses.
        static std::uint8_t bytes[600];
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<std::uint8_t>(1 + i % 250);
        }
        ASSERT_EQ(queue(serial, &bytes[0]), 1);
        // The writer is now stuck in Write on the first byte, so that request stays queued and
        // every later one fills the store.
        ASSERT_TRUE(held.WaitUntilWriteHeld(2000));
        std::size_t accepted = 1;
        // Stops at the first refusal; 600 bytes are more than any expected capacity.
        while (accepted < sizeof bytes && queue(serial, &bytes[accepted]) == 1) {
            ++accepted;
        }
        EXPECT_EQ(accepted, capacity);
        EXPECT_EQ(recorder.OsErrors(), c.osErrors);
        EXPECT_EQ(recorder.Errors(), Errors(c.osErrors.size(), "HeapAlloc (writer packet)"));
        held.ReleaseWrites();
        const std::string expected(reinterpret_cast<const char*>(bytes), accepted);
        EXPECT_EQ(link.ReadText(accepted, 3000ms), expected);
        // Drained: the store takes requests again.
        EXPECT_EQ(queue(serial, &bytes[0]), 1);
        EXPECT_EQ(link.ReadText(1, 2000ms), std::string(1, '\x01'));
        EXPECT_EQ(serial.ClosePort(), 0);
    }
}

TEST_F(FaultFixture, StuckThreadMakesCloseGiveUpWithoutHarm) {
    // A short close wait, so ClosePort gives up on the held writer quickly.
    platform.timings.closeWaitMs = 200;
    platform.HoldWrites();
    // The held write then fails: the writer meets a fatal problem after its
    // port and owner are gone, and must touch neither.
    platform.FailCall(Op::Write, 1, EIO);
    // Held in unique_ptrs so the port and owner can be destroyed while the writer is still stuck.
    auto recorder = std::make_unique<RecordingPortHandler>();
    ASSERT_TRUE(pty.Ok());
    auto serial = std::make_unique<SerialPort>(recorder.get(), platform);
    ConfigureLikeLink(*serial, pty.SlavePath());
    ASSERT_GE(serial->OpenPort(), 0);
    const int device = platform.DeviceFd();
    auto buffer = std::make_unique<std::string>("stuck");
    ASSERT_EQ(serial->QueueWrite(Bytes(*buffer), 5), 1);
    ASSERT_TRUE(platform.WaitUntilWriteHeld(2000));

    // The close returns 0 though one thread never ended; its only report carries errno 0.
    EXPECT_EQ(serial->ClosePort(), 0);
    EXPECT_EQ(recorder->Errors(), Errors{"Error closing port.\r\n"});
    EXPECT_EQ(recorder->OsErrors(), std::vector<int>{0});
    EXPECT_FALSE(serial->IsOpen());
    EXPECT_EQ(platform.ThreadsEnded(), 1);      // the reader ended, the writer did not
    EXPECT_FALSE(platform.WasClosed(device));  // still in the stuck writer's hands
    EXPECT_EQ(serial->ClosePort(), SERIAL_PORT_NOT_OPEN);

    // Port and owner go before the release. The writer's Write then fails with EIO with both gone,
    // and it must end and close the device by itself.
    serial.reset();
    recorder.reset();
    platform.ReleaseWrites();
    // The second thread end is the writer; only then is the device closed.
    ASSERT_TRUE(platform.WaitThreadsEnded(2, 3000));
    EXPECT_TRUE(platform.WasClosed(device));
}

TEST_F(FaultFixture, LineErrorsAreClearedWithoutNotice) {
    platform.modemLines = true;
    // A 10 ms reader wake makes status checks frequent; the 15 ms sleep per round leaves room for
    // at least one between bytes.
    platform.timings.readerWakeMs = 10;
    Open();
    for (int round = 0; round < 5; ++round) {
        // Three new frame errors before each byte; the counters are read and cleared without any
        // report to the owner.
        platform.frameErrors += 3;
        pty.Write("x");
        ASSERT_TRUE(owner.WaitForData(static_cast<std::size_t>(round + 1), 2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(owner.Data(), "xxxxx");
    EXPECT_GE(platform.Calls(Op::GetErrorCounters), 6);
    EXPECT_EQ(port->ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(FaultFixture, QuietLineOnlyChecksStatus) {
    // With no input the reader wakes only on its 10 ms timer: status and modem lines are checked,
    // Read is never called and no chunk is delivered.
    platform.timings.readerWakeMs = 10;
    Open();
    const int modemChecks = platform.Calls(Op::GetModemLines);
    const int statusChecks = platform.Calls(Op::GetErrorCounters);
    EXPECT_TRUE(Eventually([&] { return platform.Calls(Op::GetErrorCounters) >= statusChecks + 3; }));
    EXPECT_GT(platform.Calls(Op::GetModemLines), modemChecks);
    EXPECT_EQ(platform.Calls(Op::Read), 0);
    EXPECT_TRUE(owner.Chunks().empty());
    EXPECT_EQ(port->ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(FaultFixture, DtrFollowsTheInputQueueUnderHandshake) {
    platform.modemLines = true;
    platform.timings.readerWakeMs = 10;
    // TIOCINQ answers 0 at open, so DTR starts raised.
    platform.inputQueued = 0;
    Open();
    EXPECT_TRUE(platform.DtrRaised());
    // The limits come from ConfigureLikeLink: 1500 queued leaves 548 of 2048 free, below the 768
    // off limit, so DTR drops. 600 queued leaves 1448 free and is not below 256, so nothing
    // changes. 100 is below 256, so DTR rises again.
    platform.inputQueued = 1500;  // fewer than 768 of 2048 free
    EXPECT_TRUE(Eventually([&] { return !platform.DtrRaised(); }));
    platform.inputQueued = 600;  // between the limits: unchanged
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(platform.DtrRaised());
    platform.inputQueued = 100;  // fewer than 256 queued
    EXPECT_TRUE(Eventually([&] { return platform.DtrRaised(); }));
    EXPECT_EQ(port->ClosePort(), 0);
    EXPECT_FALSE(platform.DtrRaised());
    // Raised at open, dropped at 1500 queued, raised at 100 queued, dropped by the close.
    EXPECT_EQ(platform.DtrHistory(), (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(owner.Errors().empty());
}

}  // namespace
