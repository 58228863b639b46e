/*
 * Tests the file helpers the app's stores rely on: splitting text into lines, replacing a file in
 * one step, moving an unreadable file aside under a free name, and removing temporary files that a
 * killed save left. Each test works in its own TempFolder. It writes the starting files with
 * WriteFile, calls one helper, then checks the folder with ReadFile, PathExists and FilesIn, so a
 * leftover temporary file shows up as an extra entry. The failure tests expect std::system_error
 * carrying the errno, and use FileSizeLimit to make a write run out of room.
 */
#include "app/files/FileIo.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/files/TextLines.h"
#include "tests/app/FileLimit.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Counts only the entries directly in the folder. Tests compare it with the number of files they
// made, so any temporary file a save leaves behind makes the count too high.
std::size_t FilesIn(const TempFolder& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                                  std::filesystem::directory_iterator()));
}

TEST(SplitLines, BreaksAndTheEndOfText) {
    using V = std::vector<std::string_view>;
    // Per the cases, CR, LF and CRLF each end a line, and a final break adds no empty line after
    // it. Every line before a NUL is kept and nothing after it.
    const struct {
        std::string text;
        V lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},        // LF then CR: two breaks
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // a NUL ends the text
        {std::string("\0a", 2), {}},
    };
    // The text is printed on failure because several cases differ only in control bytes that would
    // otherwise be hard to tell apart.
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(WriteFileAtomically, CreatesAndReplaces) {
    TempFolder dir;
    const std::string path = dir.File("f.log");
    WriteFileAtomically(path, "first, longer contents");
    EXPECT_EQ(ReadFile(path), "first, longer contents");
    // The second contents are shorter than the first. Writing over the old bytes without cutting
    // the file would leave the tail of the first text, so this shows the file is wholly replaced.
    WriteFileAtomically(path, "second");
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(FilesIn(dir), 1u);  // no temporary file is left
}

TEST(WriteFileAtomically, KeepsPermissionBitsAndSymbolicLinks) {
    TempFolder dir;
    // The save is made through a symbolic link. The link must stay a link, the target must get the
    // new bytes, and the target's mode 0640 must survive instead of taking the mode of a newly
    // created file.
    const std::string target = dir.File("real.log");
    const std::string link = dir.File("link.log");
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    std::filesystem::create_symlink(target, link);

    WriteFileAtomically(link, "new");

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, FailureReportsErrnoAndLeavesNothingBehind) {
    TempFolder dir;
    try {
        // The subfolder "missing" does not exist, so the save fails with ENOENT. The folder must
        // then hold no entries at all, not even a temporary file.
        WriteFileAtomically(dir.File("missing/f.log"), "x");
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
    EXPECT_EQ(FilesIn(dir), 0u);
}

TEST(WriteFileAtomically, ARunOutOfRoomKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.File("f.log");
    WriteFile(path, "old contents");
    {
        // With a 1024-byte limit the 64 KiB write fails with EFBIG partway through. The old
        // contents must remain and be the only entry, so the partly written temporary file was
        // removed. The braces end the limit before the checks and later tests run.
        FileSizeLimit limit(1024);
        try {
            WriteFileAtomically(path, std::string(64 * 1024, 'x'));
            FAIL() << "no error";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), EFBIG);
        }
    }
    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_EQ(FilesIn(dir), 1u);
}

// A process killed at any moment of a save leaves the old bytes or the new
// bytes, never a mixture or an empty file.
TEST(WriteFileAtomically, AKilledWriterLeavesTheOldOrTheNewFile) {
    TempFolder dir;
    const std::string path = dir.File("calls.log");
    const std::string oldBytes(1000, 'o');
    // The new contents are large enough that a save takes a while, so some kills interrupt the
    // writing and not only the moments between saves.
    const std::string newBytes(8 * 1024 * 1024, 'n');
    // Several delays let the kill land at different points, from before the first save starts to
    // partway through later ones.
    for (const int delayMs : {0, 1, 3, 10, 30}) {
        WriteFile(path, oldBytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop; it saves over and over until SIGKILL arrives, so
            // no test code runs twice.
            for (;;) WriteFileAtomically(path, newBytes);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        // Waiting for the child ensures it is gone before the file is read, so no save is still
        // under way when the bytes are compared.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadFile(path);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "delay " << delayMs << " ms: " << now.size() << " bytes";
    }
}

// Each call takes the first free name of ".unreadable", ".unreadable.1", ".unreadable.2" and so
// on. The path is written again between calls so there is something to move. Afterwards nothing is
// left at the path, and each aside file holds the bytes it had.
TEST(MoveAside, TakesTheFirstFreeName) {
    TempFolder dir;
    const std::string path = dir.File("calls.log");
    WriteFile(path, "1");
    EXPECT_EQ(MoveAside(path), path + ".unreadable");
    WriteFile(path, "2");
    EXPECT_EQ(MoveAside(path), path + ".unreadable.1");
    WriteFile(path, "3");
    EXPECT_EQ(MoveAside(path), path + ".unreadable.2");

    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(ReadFile(path + ".unreadable"), "1");
    EXPECT_EQ(ReadFile(path + ".unreadable.1"), "2");
    EXPECT_EQ(ReadFile(path + ".unreadable.2"), "3");
}

TEST(MoveAside, MovesAFolderToo) {
    TempFolder dir;
    const std::string path = dir.File("calls.log");
    // A folder in the file's place is renamed just as a file is.
    std::filesystem::create_directory(path);
    EXPECT_EQ(MoveAside(path), path + ".unreadable");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".unreadable"));
}

// A save killed before its rename leaves "<file>.tmp.<pid>.<n>". Only such a
// file of a process that has ended is removed: a live writer may be another
// copy of the program saving in the same folder.
TEST(RemoveStrayTemporaryFiles, RemovesOnlyWhatEndedProcessesLeft) {
    TempFolder dir;
    const std::string path = dir.Write("calls.log", "the log");
    // The child exits at once and is reaped, so its pid belongs to a process known to have ended.
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string dead = std::to_string(gone);
    const std::string stray1 = dir.Write("calls.log.tmp." + dead + ".0", "half");
    const std::string stray2 = dir.Write("calls.log.tmp." + dead + ".17", "half");
    // Each of these must survive. Pid 1 and this test's own pid are running processes. A name with
    // no counter, or with a counter that is not a number, does not fit the pattern. Another file's
    // temporary file and the file moved aside are not this log's temporaries.
    const std::vector<std::string> kept = {
        dir.Write("calls.log.tmp.1.0", "pid 1 runs"),
        dir.Write("calls.log.tmp." + std::to_string(::getpid()) + ".0", "this process"),
        dir.Write("calls.log.tmp." + dead, "no counter"),
        dir.Write("calls.log.tmp." + dead + ".x", "not a number"),
        dir.Write("phonebook.log.tmp." + dead + ".0", "another file's"),
        dir.Write("calls.log.unreadable", "kept aside"),
    };
    // A folder whose name fits the pattern is left alone, because only files are removed.
    std::filesystem::create_directory(dir.File("calls.log.tmp." + dead + ".5"));

    std::vector<std::string> removed = RemoveStrayTemporaryFiles(path);
    // The test does not rely on the order of the returned paths, so they are sorted before
    // comparing.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{stray1, stray2}));
    EXPECT_FALSE(PathExists(stray1));
    for (const std::string& file : kept) EXPECT_TRUE(PathExists(file)) << file;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("calls.log.tmp." + dead + ".5")));
    EXPECT_EQ(ReadFile(path), "the log");
}

}  // namespace
