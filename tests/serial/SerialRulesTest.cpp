// The serial layer's pure rules: device names, termios translation, line-error
// flags, the DTR handshake, the bounded request store and the report texts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "FaultyPlatform.h"
#include "control/serial/LineSettings.h"
#include "control/serial/PortDeviceName.h"
#include "control/serial/SerialReports.h"
#include "control/serial/WriteRequestStore.h"
#include "tests/support/Files.h"

namespace {

using testsupport::TempFolder;

// Each row pairs a name with the path ResolvePortDevice must give, and an empty path means the
// name is refused. In the table, names with a slash pass through unchanged. "COMn" maps
// case-insensitively to /dev/ttyS(n-1), so COM12 gives /dev/ttyS11, unless the folder holds an
// entry of that name.
TEST(ResolvePortDevice, NamesTable) {
    TempFolder folder;
    // COM3 is a dangling link: it still counts as the program's entry.
    ASSERT_EQ(::symlink("/nonexistent/device", (folder.Path() + "COM3").c_str()), 0);

    struct Case {
        const char* name;
        std::string expected;
    };
    // Zero, a leading zero, a missing number, trailing letters, a bare device name and the empty
    // string are all refused.
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"relative/path", "relative/path"},
        {"COM1", "/dev/ttyS0"},
        {"COM12", "/dev/ttyS11"},
        {"com2", "/dev/ttyS1"},
        {"COM3", folder.Path() + "COM3"},
        {"COM0", ""},
        {"COM01", ""},
        {"COM", ""},
        {"COMx", ""},
        {"COM1x", ""},
        {"ttyUSB0", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The name is streamed so that a failing row can be identified.
        EXPECT_EQ(ResolvePortDevice(c.name, folder.Path()), c.expected) << c.name;
    }
}

// The folder is treated as a directory whether or not it ends in a slash. With an empty folder, no
// entry is looked up and COM4 falls back to /dev/ttyS3.
TEST(ResolvePortDevice, FolderWithoutTrailingSlashOrUnknown) {
    TempFolder folder;
    ASSERT_EQ(::symlink("/dev/null", (folder.Path() + "COM4").c_str()), 0);
    std::string bare = folder.Path();
    // Path() ends in '/', as folder.Path() + "COM4" shows, so pop_back leaves the bare directory
    // name.
    bare.pop_back();
    EXPECT_EQ(ResolvePortDevice("COM4", bare), folder.Path() + "COM4");
    EXPECT_EQ(ResolvePortDevice("COM4", ""), "/dev/ttyS3");
}

// This is the baseline the framing tests change. As the tables below read them, parity 0 means
// none and stopBits 0 means one stop bit. The XON and XOFF limits match the 256 and 768 passed in
// the handshake test.
LineSettings LinkSettings() {
    LineSettings s;
    s.baudRate = 4800;
    s.byteSize = 8;
    s.parity = 0;
    s.stopBits = 0;
    s.dtrControl = 2;
    s.rtsControl = 0;
    s.xonChar = 0x11;
    s.xoffChar = 0x13;
    s.xonLimit = 256;
    s.xoffLimit = 768;
    return s;
}

// Whatever the cooked start had, the build must clear every listed translation, echo, signal and
// flow flag, and set both speeds, CS8, CREAD and CLOCAL. VMIN 1 with VTIME 0 makes a read return
// as soon as one byte arrives. VSTART and VSTOP take the xon and xoff characters.
TEST(BuildLineAttributes, LinkLineIsRaw8N1At4800) {
    termios t{};
    // Start from a cooked terminal, as a port may be left by another program.
    t.c_iflag = ICRNL | IXON | ISTRIP | BRKINT | PARMRK;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    // Seven bits, parity, two stop bits and hardware flow are set here, so the test proves the
    // builder clears them instead of merely not setting them.
    t.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS;
    ASSERT_TRUE(BuildLineAttributes(LinkSettings(), t));
    EXPECT_EQ(cfgetospeed(&t), B4800);
    EXPECT_EQ(cfgetispeed(&t), B4800);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP | INPCK | BRKINT | PARMRK), 0u);
    EXPECT_NE(t.c_iflag & IGNBRK, 0u);  // a break is no data byte
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
}

// Parity 1 is odd, 2 is even, 3 is PARODD with CMSPAR (mark) and 4 is CMSPAR alone (space). Stop
// values 1 and 2 both set CSTOPB. INPCK is on only when parity is on.
TEST(BuildLineAttributes, FramingTable) {
    struct Case {
        std::uint32_t baud;
        std::uint8_t bits, parity, stop;
        speed_t speed;
        tcflag_t cflag;  // within CSIZE|PARENB|PARODD|CMSPAR|CSTOPB
        bool inpck;
    };
    const Case cases[] = {
        {9600, 7, 2, 0, B9600, CS7 | PARENB, true},
        {1200, 7, 1, 0, B1200, CS7 | PARENB | PARODD, true},
        {115200, 8, 3, 2, B115200, CS8 | PARENB | PARODD | CMSPAR | CSTOPB, true},
        {2400, 5, 4, 1, B2400, CS5 | PARENB | CMSPAR | CSTOPB, true},
        {300, 6, 0, 0, B300, CS6, false},
    };
    // The mask limits the comparison to the framing bits, so the CREAD and CLOCAL the builder also
    // sets do not break the equality.
    const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    for (const Case& c : cases) {
        LineSettings s = LinkSettings();
        s.baudRate = c.baud;
        s.byteSize = c.bits;
        s.parity = c.parity;
        s.stopBits = c.stop;
        termios t{};
        // ASSERT ends the test at the first refused row, because the later checks would read an
        // unbuilt termios.
        ASSERT_TRUE(BuildLineAttributes(s, t)) << c.baud;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
        EXPECT_EQ(t.c_cflag & framing, c.cflag) << c.baud;
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.inpck) << c.baud;
    }
}

// Each row holds one value with no termios equivalent: baud 12345 or 0, 9 or 4 data bits, parity 5
// or stop 3. The build must return false and leave t untouched. This is checked through ICANON,
// which a successful build clears.
TEST(BuildLineAttributes, ValuesWithoutTermiosEquivalentLeaveAttributesAlone) {
    struct Case {
        std::uint32_t baud;
        std::uint8_t bits, parity, stop;
    };
    const Case cases[] = {{12345, 8, 0, 0}, {0, 8, 0, 0}, {4800, 9, 0, 0}, {4800, 4, 0, 0},
                          {4800, 8, 5, 0}, {4800, 8, 0, 3}};
    for (const Case& c : cases) {
        LineSettings s = LinkSettings();
        s.baudRate = c.baud;
        s.byteSize = c.bits;
        s.parity = c.parity;
        s.stopBits = c.stop;
        termios t{};
        t.c_lflag = ICANON;
        // int{} makes the uint8_t print as a number, not as a character.
        EXPECT_FALSE(BuildLineAttributes(s, t)) << c.baud << " " << int{c.bits};
        EXPECT_EQ(t.c_lflag, static_cast<tcflag_t>(ICANON));
    }
}

// Only the line's own settings count when comparing what was asked for with what the driver
// reports. An extra IXANY is accepted, but a changed speed or data size is not.
TEST(LineAttributesTaken, SeesWhatTheDriverChanged) {
    termios wanted{};
    ASSERT_TRUE(BuildLineAttributes(LinkSettings(), wanted));
    termios same = wanted;
    same.c_iflag |= IXANY;  // not one of the line's settings
    EXPECT_TRUE(LineAttributesTaken(wanted, same));
    termios slower = wanted;
    cfsetspeed(&slower, B2400);
    EXPECT_FALSE(LineAttributesTaken(wanted, slower));
    termios sevenBits = wanted;
    sevenBits.c_cflag = (sevenBits.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7;
    EXPECT_FALSE(LineAttributesTaken(wanted, sevenBits));
}

// One flag is set per counter whose value differs between the snapshots, however large the
// difference. In "many", bufOverrun jumps by 7 and still gives only RXOVER.
TEST(LineErrorFlags, OneFlagPerCounterThatGrew) {
    LineErrorCounters before;
    before.frame = 3;
    before.parity = 1;
    struct Case {
        LineErrorCounters now;
        std::uint32_t flags;
    };
    LineErrorCounters same = before;
    LineErrorCounters frame = before;
    frame.frame = 4;
    LineErrorCounters many = before;
    many.parity = 2;
    many.overrun = 1;
    many.bufOverrun = 7;
    many.brk = 1;
    LineErrorCounters wrapped = before;
    wrapped.frame = 0;  // a counter that wrapped or was reset is a change too
    const Case cases[] = {
        {same, 0},
        {frame, LINE_ERROR_FRAME},
        {many, LINE_ERROR_RXPARITY | LINE_ERROR_OVERRUN | LINE_ERROR_RXOVER | LINE_ERROR_BREAK},
        {wrapped, LINE_ERROR_FRAME},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineErrorFlags(before, c.now), c.flags);
    }
}

// The rows imply a 2048-byte queue. DTR drops when free space falls below 768: 1281 queued leaves
// 767, while 1280 leaves exactly 768 and keeps it. Once DTR is dropped, it rises only below 256
// queued, so 256 keeps it and 1281 stays dropped.
TEST(DtrHandshakeStep, LimitsOfTheInputQueue) {
    struct Case {
        bool dropped;
        int queued;
        DtrStep step;
    };
    // XON limit 256 queued, XOFF limit 768 free of 2048.
    const Case cases[] = {
        {false, 0, DtrStep::Keep},     {false, 1280, DtrStep::Keep},
        {false, 1281, DtrStep::Drop},  {false, 2048, DtrStep::Drop},
        {true, 1281, DtrStep::Keep},   {true, 256, DtrStep::Keep},
        {true, 255, DtrStep::Raise},   {true, 0, DtrStep::Raise},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DtrHandshakeStep(c.dropped, c.queued, 256, 768), c.step)
            << c.dropped << " " << c.queued;
    }
}

// Records per store block: two pages.
std::size_t RecordsPerBlock(long page) { return 2 * static_cast<std::size_t>(page) / sizeof(WriteRequest); }

// The store starts with one two-page block and grows once to two blocks, then refuses. With
// 256-byte pages, one block holds 512 / sizeof(WriteRequest) records. When the pool allocation is
// made to fail after Create, capacity stays at one block.
TEST(WriteRequestStore, GrowsFromTwoToFourPagesThenRefuses) {
    struct Case {
        bool growthFails;
        std::size_t capacity;
    };
    const Case cases[] = {{false, 2 * RecordsPerBlock(256)}, {true, RecordsPerBlock(256)}};
    for (const Case& c : cases) {
        FaultyPlatform platform;
        platform.pageSize = 256;
        WriteRequestStore store;
        ASSERT_TRUE(store.Create(platform));
        if (c.growthFails) {
            platform.FailCall(Op::AllocatePool, 0, ENOMEM);
        }
        std::vector<WriteRequest*> taken;
        // Take is called until it returns null, and each record must arrive zeroed and unlinked.
        // ASSERT_LE stops a store that never refuses from looping forever.
        while (WriteRequest* r = store.Take()) {
            EXPECT_EQ(r->kind, 0);
            EXPECT_EQ(r->next, nullptr);
            r->kind = 6;  // dirty it: a record given back must come back zeroed
            taken.push_back(r);
            ASSERT_LE(taken.size(), c.capacity);
        }
        EXPECT_EQ(taken.size(), c.capacity);
        if (!c.growthFails) {
            EXPECT_EQ(taken.size(), WriteRequestStore::MostRecords(256));  // what ring sizes rely on
        }
        // Giving back one record frees exactly one slot. The next Take returns it zeroed despite
        // the kind of 6, and the one after is null again because the store is full.
        ASSERT_TRUE(store.Give(taken.back()));
        WriteRequest* again = store.Take();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->kind, 0);
        EXPECT_EQ(store.Take(), nullptr);
    }
}

// Give accepts only pointers that Take handed out. An outside object, null, or an address 8 bytes
// inside a real record are all refused. Take yields null before Create and after Destroy.
TEST(WriteRequestStore, RefusesForeignRecordsAndWorksOnlyWhileItExists) {
    FaultyPlatform platform;
    WriteRequestStore store;
    EXPECT_EQ(store.Take(), nullptr);  // not created
    ASSERT_TRUE(store.Create(platform));
    WriteRequest foreign{};
    EXPECT_FALSE(store.Give(&foreign));
    EXPECT_FALSE(store.Give(nullptr));
    WriteRequest* r = store.Take();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(store.Give(reinterpret_cast<WriteRequest*>(reinterpret_cast<char*>(r) + 8)));
    EXPECT_TRUE(store.Give(r));
    store.Destroy();
    EXPECT_EQ(store.Take(), nullptr);

    FaultyPlatform failing;
    // When the pool allocation fails, Create reports false and the store stays unusable.
    failing.FailCall(Op::AllocatePool, 1, ENOMEM);
    WriteRequestStore none;
    EXPECT_FALSE(none.Create(failing));
    EXPECT_EQ(none.Take(), nullptr);
}

// The report texts are what the owner and everyone after it know the problems
// by; they must survive any tidying of the table byte for byte.
TEST(SerialReports, TextsAreTheFixedOnes) {
    // Position matters: kSerialReports[i] must hold the i-th text, and SerialReportText must map
    // the entry's report to that same text. Texts must also be distinct, and each entry must name
    // a nonempty posixCalls.
    const char* const fixed[] = {
        "CreateEvent (Thread exit event)",
        "CreateFile returned invalid handle",
        "GetCommTimeouts",
        "GetCommState",
        "SetCommState",
        "EscapeCommFunction (SETDTR)",
        "EscapeCommFunction (CLRRTS)",
        "CreateThread(Reader/Status)",
        "Cannot CreateThread (Writer)",
        "ReadFile in ReaderAndStatusProc",
        "GetOverlappedResult (in Reader)",
        "WaitForMultipleObjects(Reader & Status handles)",
        "GetCommModemStatus",
        "ClearCommError",
        "HeapCreate (write request heap)",
        "CreateEvent(write request event)",
        "WaitForMultipleObjects( writer proc )",
        "Bad write request",
        "HeapFree(write request)",
        "WriteFile (in Writer)",
        "WaitForMultipleObjects (WriterGeneric)",
        "Error writing data to port (overlapped)",
        "GetOverlappedResult(in Writer)",
        "HeapAlloc (writer packet)",
        "SetEvent( writer packet )",
        "Error closing port.\r\n",
        "EscapeCommFunction(CLRDTR)",
        "SetCommTimeouts (Restoration to original)",
        "PurgeComm",
    };
    // Sizes are compared first, so the loop never reads past either array.
    ASSERT_EQ(std::size(kSerialReports), std::size(fixed));
    std::set<std::string> seen;
    for (std::size_t i = 0; i < std::size(fixed); ++i) {
        const SerialReportEntry& entry = kSerialReports[i];
        EXPECT_STREQ(entry.text, fixed[i]);
        EXPECT_STREQ(SerialReportText(entry.report), fixed[i]);
        // insert's second member is false when the text was already seen.
        EXPECT_TRUE(seen.insert(entry.text).second) << entry.text;
        EXPECT_NE(std::string(entry.posixCalls), "") << entry.text;
    }
}

}  // namespace
