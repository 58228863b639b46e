// SerialPort against pseudo-terminals: the slave is the port, the test plays
// the unit on the master.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FaultyPlatform.h"
#include "LinkLikeSetup.h"
#include "RecordingPortHandler.h"
#include "control/serial/SerialPort.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/Terminal.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtyPair;

using Errors = std::vector<std::string>;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(1 + i % 251);
    }
    return bytes;
}

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

class SerialPortPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        ConfigureLikeLink(port, pty.SlavePath());
    }
    void OpenOrFail() {
        ASSERT_GE(port.OpenPort(), 0);
        ASSERT_TRUE(port.IsOpen());
    }

    // The line as the system opened it: the port sets it up and must put
    // back what it found.
    PtyPair pty{PtyPair::Line::AsOpened};
    FaultyPlatform platform;
    RecordingPortHandler owner;
    SerialPort port{&owner, platform};
};

TEST(SerialPortNames, SetPortNameLimits) {
    struct Case {
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"COM1", 0},
        {"/dev/pts/1234567890", 0},  // 19 characters
        {"/dev/pts/12345678901", 64},  // 20 characters
        {nullptr, 64},
    };
    for (const Case& c : cases) {
        RecordingPortHandler owner;
        FaultyPlatform platform;
        SerialPort port(&owner, platform);
        EXPECT_EQ(port.SetPortName(c.name), c.result) << (c.name ? c.name : "(null)");
    }
}

TEST(SerialPortNames, RefusedNameStoresNothing) {
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    RecordingPortHandler owner;
    FaultyPlatform platform;
    SerialPort port(&owner, platform);
    ConfigureLikeLink(port, pty.SlavePath());
    EXPECT_EQ(port.SetPortName("/dev/this-name-is-too-long"), 64);
    const int fd = port.OpenPort();  // still the pty
    EXPECT_GE(fd, 0);
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST(SerialPortNames, ComNameOpensTheEntryInTheProgramFolder) {
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    testsupport::TempFolder dir;
    const std::string folder = dir.Path();
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), (folder + "COM7").c_str()), 0);
    RecordingPortHandler owner;
    FaultyPlatform platform;
    platform.programFolder = folder;
    {
        SerialPort port(&owner, platform);
        ConfigureLikeLink(port, "COM7");
        ASSERT_GE(port.OpenPort(), 0);
        pty.Write("via link");
        EXPECT_TRUE(owner.WaitForData(8, 2000));
        EXPECT_EQ(port.ClosePort(), 0);
    }
    EXPECT_EQ(owner.Data(), "via link");
}

TEST(SerialPortBinding, OnlyAPortHandlerOwnerBinds) {
    struct Impostor : RecordingPortHandler {
        Impostor() { std::strcpy(nameTag_, "SomethingElse"); }
    };
    Impostor impostor;
    FaultyPlatform platform;
    SerialPort unbound(&impostor, platform);
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_EQ(unbound.OpenPort(), SERIAL_NO_HANDLE);
    EXPECT_EQ(unbound.ClosePort(), SERIAL_PORT_NOT_OPEN);
    const std::uint8_t byte = 'A';
    EXPECT_EQ(unbound.QueueWrite(&byte, 1), 0);
    SerialPort none(nullptr, platform);
    EXPECT_FALSE(none.IsBound());
    EXPECT_EQ(platform.Calls(Op::Open), 0);
    EXPECT_TRUE(impostor.Errors().empty());

    RecordingPortHandler owner;
    SerialPort bound(&owner, platform);
    EXPECT_TRUE(bound.IsBound());
    EXPECT_STREQ(owner.NameTag(), "PortHandler");
}

TEST(SerialPortOpen, MissingDeviceStartsNothing) {
    struct Case {
        const char* name;
        int osError;  // beside the report
    };
    // A name that is no device name never reaches open(): nothing failed in
    // the system, so there is no reason to give.
    const Case cases[] = {{"/nonexistent/ttyX", ENOENT}, {"NOTAPORT", 0}};
    for (const auto& [name, osError] : cases) {
        RecordingPortHandler owner;
        FaultyPlatform platform;
        SerialPort port(&owner, platform);
        ConfigureLikeLink(port, name);
        EXPECT_EQ(port.OpenPort(), SERIAL_NO_HANDLE) << name;
        EXPECT_EQ(owner.Errors(), Errors{"CreateFile returned invalid handle"}) << name;
        EXPECT_EQ(owner.OsErrors(), std::vector<int>{osError}) << name;
        EXPECT_EQ(platform.Calls(Op::StartThread), 0);
        EXPECT_EQ(port.ThreadsPending(), 3);
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.ClosePort(), SERIAL_PORT_NOT_OPEN);
    }
}

TEST_F(SerialPortPty, OpenSetsTheLineAndCloseRestoresThePort) {
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);  // a fresh pty is a cooked terminal

    EXPECT_EQ(port.ThreadsPending(), 3);
    OpenOrFail();
    EXPECT_EQ(port.ThreadsPending(), 0);  // OpenPort waits for both threads

    termios during{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &during), 0);
    EXPECT_EQ(cfgetospeed(&during), B4800);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(during.c_iflag & IGNBRK, 0u);  // a break must not arrive as a 0x00 data byte
    if (::geteuid() != 0) {  // the superuser may open an exclusive tty anyway
        EXPECT_LT(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY), 0);
        EXPECT_EQ(errno, EBUSY);
    }
    port.ApplySettings();  // the link applies the settings a second time

    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.ClosePort(), SERIAL_PORT_NOT_OPEN);
    EXPECT_TRUE(platform.WasClosed(platform.DeviceFd()));
    EXPECT_TRUE(platform.WaitThreadsEnded(2, 1000));

    termios after{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(SerialPortPty, BurstArrivesInOrderInChunksOfAtMost512) {
    OpenOrFail();
    const std::string burst = Pattern(1300);
    pty.Write(burst);
    ASSERT_TRUE(owner.WaitForData(burst.size(), 3000));
    EXPECT_EQ(owner.Data(), burst);
    const auto chunks = owner.Chunks();
    EXPECT_GE(chunks.size(), 3u);
    for (std::uint32_t chunk : chunks) {
        EXPECT_GE(chunk, 1u);
        EXPECT_LE(chunk, 512u);
    }
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(SerialPortPty, ChunkEndsAfterOneQuietMillisecond) {
    OpenOrFail();
    pty.Write("first");
    ASSERT_TRUE(owner.WaitForData(5, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Write("second");
    ASSERT_TRUE(owner.WaitForData(11, 2000));
    // The pause split the two sends; the read did not wait to fill 512 bytes.
    const auto chunks = owner.Chunks();
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(owner.Data(), "firstsecond");
    EXPECT_EQ(port.ClosePort(), 0);
}

TEST_F(SerialPortPty, WritesGoOutInTheOrderQueued) {
    OpenOrFail();
    const std::string a = "A";
    const std::string b = Pattern(300);
    const std::string c = Pattern(5000);
    const std::string d = "\x02" "ESC";
    for (const std::string* s : {&a, &b, &c, &d}) {
        EXPECT_EQ(port.QueueWrite(Bytes(*s), static_cast<std::int32_t>(s->size())), 1);
    }
    const std::string expected = a + b + c + d;
    EXPECT_EQ(pty.ReadText(expected.size(), 3000ms), expected);
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(SerialPortPty, WriteOfNothingQueuesNothingSilently) {
    OpenOrFail();
    const std::uint8_t zeroFirst[] = {0, 'A', 'B'};
    const std::uint8_t fine[] = {'O', 'K'};
    EXPECT_EQ(port.QueueWrite(zeroFirst, 3), 0);
    EXPECT_EQ(port.QueueWrite(fine, 0), 0);
    EXPECT_EQ(port.QueueWrite(fine, -1), 0);
    EXPECT_EQ(port.QueueWrite(nullptr, 2), 0);
    EXPECT_EQ(port.QueueWrite(fine, 2), 1);
    EXPECT_EQ(pty.ReadText(10, 300ms), "OK");
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(SerialPortPty, StopWhileAWriteIsPendingClosesCleanly) {
    OpenOrFail();
    // Nobody reads the master, so the pty's buffer fills and the write waits.
    const std::string big = Pattern(1 << 20);
    ASSERT_EQ(port.QueueWrite(Bytes(big), static_cast<std::int32_t>(big.size())), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (platform.Calls(Op::PollWrite) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(platform.Calls(Op::PollWrite), 0);
    const std::string later = "queued behind";
    ASSERT_EQ(port.QueueWrite(Bytes(later), static_cast<std::int32_t>(later.size())), 1);
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(platform.WaitThreadsEnded(2, 1000));
    EXPECT_TRUE(owner.Errors().empty());
    EXPECT_EQ(port.QueueWrite(Bytes(later), 1), 0);  // the store went with the writer
}

TEST_F(SerialPortPty, MasterClosedEndsTheSessionButNotTheProcess) {
    OpenOrFail();
    pty.Write("before");
    ASSERT_TRUE(owner.WaitForData(6, 2000));
    pty.HangUp();
    ASSERT_TRUE(platform.WaitThreadsEnded(2, 3000));
    // The status checks after the last chunk may meet the dead device before
    // the read does, and so may the close's own steps after it; those reports
    // are not fatal. The failed read is, and ends the session.
    const Errors errors = owner.Errors();
    const auto fatal = std::find(errors.begin(), errors.end(), "ReadFile in ReaderAndStatusProc");
    ASSERT_NE(fatal, errors.end()) << ::testing::PrintToString(errors);
    for (auto it = errors.begin(); it != fatal; ++it) {
        EXPECT_TRUE(*it == "GetCommModemStatus" || *it == "ClearCommError") << *it;
    }
    for (auto it = fatal + 1; it != errors.end(); ++it) {
        EXPECT_TRUE(*it == "SetCommTimeouts (Restoration to original)" || *it == "PurgeComm") << *it;
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(platform.WasClosed(platform.DeviceFd()));
    EXPECT_EQ(port.ClosePort(), SERIAL_PORT_NOT_OPEN);
    EXPECT_EQ(owner.Data(), "before");
    const std::uint8_t byte = 'x';
    EXPECT_EQ(port.QueueWrite(&byte, 1), 0);
}

TEST_F(SerialPortPty, ReopenAfterCloseWaitsForTheNewThreads) {
    OpenOrFail();
    EXPECT_EQ(port.ClosePort(), 0);
    platform.threadStartDelayMs = 100;
    OpenOrFail();
    // The new writer's store exists as soon as OpenPort returns.
    const std::string text = "again";
    EXPECT_EQ(port.QueueWrite(Bytes(text), 5), 1);
    EXPECT_EQ(pty.ReadText(5, 2000ms), "again");
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(SerialPortPty, ReopeningTheSamePortKeepsNoDescriptorBehind) {
    OpenOrFail();
    ASSERT_EQ(port.ClosePort(), 0);
    ASSERT_TRUE(platform.WaitThreadsEnded(2, 2000));
    const int settled = OpenDescriptors();
    constexpr int kCycles = 20;
    for (int i = 0; i < kCycles; ++i) {
        OpenOrFail();
        ASSERT_EQ(port.ClosePort(), 0);
    }
    ASSERT_TRUE(platform.WaitThreadsEnded(2 * (kCycles + 1), 2000));
    EXPECT_EQ(OpenDescriptors(), settled);
    EXPECT_TRUE(owner.Errors().empty());
}

// An owner that answers every chunk at once with a one-byte reply queued
// from the reader thread, as the device link does.
class ReplyingOwner : public RecordingPortHandler {
public:
    void OnPortData(const std::uint8_t* bytes, std::uint32_t count) override {
        RecordingPortHandler::OnPortData(bytes, count);
        if (beforeReply) {
            beforeReply();
        }
        static const std::uint8_t kAck = 0x06;
        results.push_back(port->QueueWrite(&kAck, 1));
    }

    SerialPort* port = nullptr;
    std::function<void()> beforeReply;  // runs on the reader thread
    std::vector<int> results;           // reader thread; read once it has ended
};

TEST(SerialPortReplies, InputWaitingAtOpenIsAnsweredOnceTheWriterRuns) {
    PtyPair pty;  // raw: no echo of what waits in it
    ASSERT_TRUE(pty.Ok());
    FaultyPlatform platform;
    platform.writerStartDelayMs = 100;
    ReplyingOwner owner;
    SerialPort port(&owner, platform);
    owner.port = &port;
    ConfigureLikeLink(port, pty.SlavePath());

    pty.Write("\x1b\x77\x1b\x77");  // already there when the reader starts
    ASSERT_GE(port.OpenPort(), 0);
    ASSERT_TRUE(owner.WaitForData(4, 2000));
    const std::size_t chunks = owner.Chunks().size();
    EXPECT_EQ(pty.ReadText(chunks, 2000ms), std::string(chunks, '\x06'));
    EXPECT_EQ(port.ClosePort(), 0);
    EXPECT_EQ(owner.results, std::vector<int>(chunks, 1));
    EXPECT_TRUE(owner.Errors().empty()) << ::testing::PrintToString(owner.Errors());
}

TEST(SerialPortReplies, ReplyQueuedWhileThePortClosesIsDroppedQuietly) {
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    FaultyPlatform platform;
    ReplyingOwner owner;
    SerialPort port(&owner, platform);
    owner.port = &port;
    ConfigureLikeLink(port, pty.SlavePath());
    std::atomic<bool> inside{false};
    // The first chunk's reply is queued only once the close has stopped the
    // writer, which drops its queue as it ends.
    owner.beforeReply = [&] {
        if (!inside.exchange(true)) {
            platform.WaitThreadsEnded(1, 3000);
        }
    };
    ASSERT_GE(port.OpenPort(), 0);
    pty.Write("x");
    ASSERT_TRUE(owner.WaitForData(1, 2000));
    EXPECT_EQ(port.ClosePort(), 0);
    ASSERT_TRUE(platform.WaitThreadsEnded(2, 2000));
    EXPECT_EQ(owner.results, std::vector<int>{0});
    EXPECT_TRUE(owner.Errors().empty()) << ::testing::PrintToString(owner.Errors());
}

// The superuser ignores the exclusive-use flag, so the probe drops to the
// user nobody before it opens the pseudo-terminal, closes it and opens it
// again, as a host's Disconnect and Connect do.
TEST(SerialPortExclusiveUse, OrdinaryUserOpensThePortAgainAfterClosingIt) {
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
    testsupport::TempFolder dir;
    testsupport::ChildProcess probe(BR_EXCLUSIVE_USE_PROBE, {pty.SlavePath()}, dir.Path() + "probe.err");
    EXPECT_EQ(probe.ReadAllOutput(),
              "running as an ordinary user\n"
              "open: ok\n"
              "another open while open: busy\n"
              "close: 0\n"
              "another open after close: ok\n"
              "open again: ok\n"
              "close: 0\n"
              "reports: none\n");
    EXPECT_EQ(probe.Wait(), 0) << probe.Stderr();
}

// The superuser ignores the exclusive-use flag, and a stray second copy run
// by it would share the line and take half its bytes: the device's lock
// refuses a second port whoever runs it, and frees the device at close.
TEST(SerialPortExclusiveUse, ASecondPortOnTheSameDeviceIsRefusedUntilTheFirstCloses) {
    PtyPair pty{PtyPair::Line::AsOpened};
    ASSERT_TRUE(pty.Ok());
    RecordingPortHandler firstOwner;
    RecordingPortHandler secondOwner;
    SerialPort first(&firstOwner);
    SerialPort second(&secondOwner);
    ConfigureLikeLink(first, pty.SlavePath());
    ConfigureLikeLink(second, pty.SlavePath());
    ASSERT_GE(first.OpenPort(), 0);
    EXPECT_LT(second.OpenPort(), 0);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(secondOwner.OsErrors(), std::vector<int>{EBUSY}) << ::testing::PrintToString(secondOwner.Errors());
    EXPECT_EQ(first.ClosePort(), 0);
    EXPECT_GE(second.OpenPort(), 0);
    EXPECT_EQ(second.ClosePort(), 0);
    EXPECT_TRUE(firstOwner.Errors().empty()) << ::testing::PrintToString(firstOwner.Errors());
}

// Each port uses the platform it was given, and the owner-only constructor
// the POSIX one: a platform made to fail every open touches no other port.
TEST(SerialPortPlatform, EachPortUsesItsOwnPlatform) {
    PtyPair first{PtyPair::Line::AsOpened};
    PtyPair second{PtyPair::Line::AsOpened};
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(second.Ok());
    FaultyPlatform failing;
    failing.FailCall(Op::Open, 0, EACCES);
    FaultyPlatform working;
    {
        RecordingPortHandler failingOwner;
        RecordingPortHandler workingOwner;
        RecordingPortHandler posixOwner;
        SerialPort onFailing(&failingOwner, failing);
        SerialPort onWorking(&workingOwner, working);
        SerialPort onPosix(&posixOwner);
        ConfigureLikeLink(onFailing, first.SlavePath());
        ConfigureLikeLink(onWorking, second.SlavePath());
        EXPECT_EQ(onFailing.OpenPort(), SERIAL_NO_HANDLE);
        EXPECT_GE(onWorking.OpenPort(), 0);
        EXPECT_EQ(onWorking.ClosePort(), 0);
        ConfigureLikeLink(onPosix, first.SlavePath());
        EXPECT_GE(onPosix.OpenPort(), 0);
        EXPECT_EQ(onPosix.ClosePort(), 0);

        EXPECT_EQ(failingOwner.Errors(), Errors{"CreateFile returned invalid handle"});
        EXPECT_EQ(failingOwner.OsErrors(), std::vector<int>{EACCES});
        EXPECT_TRUE(workingOwner.Errors().empty());
        EXPECT_TRUE(posixOwner.Errors().empty());
    }
    EXPECT_EQ(failing.Calls(Op::Open), 1);
    EXPECT_EQ(working.Calls(Op::Open), 1);
}

}  // namespace
