// A full disk: the program folder on a small tmpfs. A save that finds no room
// is reported and leaves the old file whole; the program goes on, keeps the
// calls in memory and saves them once there is room again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/faults/ProgramWindowFixture.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// A tmpfs of `size` mounted on a fresh folder, for as long as the object
// lives. Mounting needs privileges a test may not have.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& size) {
        if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return dir_.Path(); }

private:
    TempFolder dir_;
    bool mounted_ = false;
    std::string error_;
};

// Takes every free byte of the file system that holds `path`.
void FillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(64 * 1024, 'f');
    std::size_t piece = block.size();
    while (piece > 0) {
        if (::write(fd, block.data(), piece) < 0) {
            ASSERT_EQ(errno, ENOSPC);
            piece /= 2;  // fill the last few pages too
        }
    }
    ::close(fd);
}

using FullDisk = ProgramWindowFixture;

TEST_F(FullDisk, ASaveWithoutRoomIsReportedTheOldFileStaysAndTheCallIsSavedLater) {
    // Room for the control and the pictures (their size depends on the
    // build) and a few megabytes more.
    std::uintmax_t needed = 4 << 20;
    for (const char* name : {"libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
        needed += std::filesystem::file_size(std::string(BR_PROGRAM_DIR) + "/" + name);
    SmallFileSystem disk(std::to_string(needed));
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Error();
    UseFolder(disk.Path());
    WriteFile(folder + "callerid.ini", "[Comport]\r\nPort=99\r\n");
    const std::string oldLog =
        "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
        "01 Feb 2026\t10:11:12\tIN\t0123\tAnn\tAcme\t\t00:01:05\t\t\r\n";
    WriteFile(folder + "calls.log", oldLog);
    Start();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::string settingsBefore = ReadFile(folder + "callerid.ini");
    const std::string bookBefore = ReadFile(folder + "phonebook.log");

    FillUp(folder + "filler");
    Call("01632960777");
    const std::string noRoom = "Cannot create file \"" + folder + "calls.log\". No space left on device";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>(MessageTexts().size(), noRoom));
    EXPECT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(ReadFile(folder + "calls.log"), oldLog);
    // A close now keeps the window (the calls exist only in memory) and
    // leaves every file whole.
    const std::vector<std::string> failures = form1->CloseForShutdown();
    EXPECT_FALSE(failures.empty());
    EXPECT_EQ(ReadFile(folder + "calls.log"), oldLog);
    EXPECT_EQ(ReadFile(folder + "phonebook.log"), bookBefore);
    EXPECT_EQ(ReadFile(folder + "callerid.ini"), settingsBefore);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();

    // Room again: the next call's save writes both calls.
    std::filesystem::remove(folder + "filler");
    dialogs.messages.clear();
    Call("01632960888");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::string log = ReadFile(folder + "calls.log");
    EXPECT_NE(log.find("\t0123\tAnn\t"), std::string::npos);
    EXPECT_NE(log.find("\tIN\t01632960777\t"), std::string::npos);
    EXPECT_NE(log.find("\tIN\t01632960888\t"), std::string::npos);
    EXPECT_TRUE(Close().empty());
}

}  // namespace
