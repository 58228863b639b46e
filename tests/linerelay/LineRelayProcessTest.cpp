// The relay as the end-to-end tests run it: a child process between a
// pseudo-terminal that plays the unit's side and the PC's side, reached
// through its --link.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/Terminal.h"
#include "tools/linerelay/LinePacer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Bytes;
using testsupport::ChildProcess;
using testsupport::PtyPair;

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

class LineRelay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unit.Ok());
        relay.emplace(std::string(BR_PROGRAM_DIR) + "/linerelay",
                      std::vector<std::string>{"--link", dir.File("COM1"), unit.SlavePath()}, dir.File("stderr.txt"));
        const auto slave = relay->ReadLine(20s);
        ASSERT_TRUE(slave && slave->rfind("/dev/", 0) == 0) << relay->Stderr();
        EXPECT_EQ(fs::read_symlink(dir.File("COM1")), *slave);
    }

    bool LinkGone() const { return !fs::exists(fs::symlink_status(dir.File("COM1"))); }

    testsupport::TempFolder dir;
    PtyPair unit;  // the test plays the unit on its master
    std::optional<ChildProcess> relay;
};

// Every byte value passes both ways unchanged. The bytes can come no sooner
// than the line carries them: a lower bound, which a loaded machine only
// makes easier to meet.
TEST_F(LineRelay, CarriesEveryByteBothWaysAtTheLinesRate) {
    Fd pc{testsupport::OpenRaw(dir.File("COM1"))};
    ASSERT_GE(pc.fd, 0);
    Bytes all(256);
    std::iota(all.begin(), all.end(), std::uint8_t{0});
    const auto lineTime = static_cast<long>(all.size() - 1) * linerelay::CharacterTime(4800, 10);

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(unit.Write(all));
    EXPECT_EQ(testsupport::ReadBytes(pc.fd, all.size(), 30s), all);
    EXPECT_GE(std::chrono::steady_clock::now() - start, lineTime);

    start = std::chrono::steady_clock::now();
    testsupport::WriteAll(pc.fd, all);
    EXPECT_EQ(unit.Read(all.size(), 30s), all);
    EXPECT_GE(std::chrono::steady_clock::now() - start, lineTime);

    relay->Signal(SIGTERM);
    EXPECT_EQ(relay->Wait(20s), 0) << relay->Stderr();
    EXPECT_TRUE(LinkGone());
}

TEST_F(LineRelay, EndsAndRemovesItsLinkWhenTheUnitsSideHangsUp) {
    unit.HangUp();
    EXPECT_EQ(relay->Wait(20s), 1) << relay->Stderr();
    EXPECT_TRUE(LinkGone());
    EXPECT_NE(relay->Stderr().find("linerelay: the line closed"), std::string::npos) << relay->Stderr();
}

}  // namespace
