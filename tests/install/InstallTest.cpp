// The install as a user gets it: one program folder, a launcher on the PATH
// that is a symbolic link into it, a desktop entry and an icon. The program
// started through the launcher keeps its files in the installed folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WaitForFileText;
namespace fs = std::filesystem;

TEST(Install, APrefixGetsTheProgramFolderLauncherMenuEntryAndIcon) {
    TempFolder prefix;
    const std::string root = prefix.Path() + "usr";  // a prefix that does not exist yet
    {
        ChildProcess install(BR_CMAKE_COMMAND, {"--install", BR_BUILD_DIR, "--prefix", root},
                             prefix.File("install.txt"));
        (void)install.ReadAllOutput(120s);
        ASSERT_EQ(install.Wait(120s), 0) << install.Stderr();
    }

    const std::string folder = root + "/lib/brisa-ringlore/";
    for (const char* name : {"BrisaRinglore", "libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
        EXPECT_TRUE(fs::is_regular_file(folder + name)) << name;
    const std::string launcher = root + "/bin/brisa-ringlore";
    ASSERT_TRUE(fs::is_symlink(launcher));
    EXPECT_EQ(fs::read_symlink(launcher), "../lib/brisa-ringlore/BrisaRinglore");
    const std::string entry = ReadFile(root + "/share/applications/brisa-ringlore.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + launcher + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=brisa-ringlore\n"), std::string::npos) << entry;
    EXPECT_TRUE(fs::is_regular_file(root + "/share/icons/hicolor/32x32/apps/brisa-ringlore.png"));
    EXPECT_TRUE(fs::is_regular_file(root + "/share/icons/hicolor/scalable/apps/brisa-ringlore.svg"));

    // Started through the launcher, from another folder: its files go into
    // the installed program folder.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    testsupport::WriteFile(folder + "callerid.ini", "[Comport]\r\nPort=99\r\n");
    ChildProcess program(launcher, {}, prefix.File("stderr.txt"));
    ASSERT_TRUE(WaitForFileText(folder + "phonebook.log", "GenerelSettings", 20s)) << program.Stderr();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0) << program.Stderr();
    EXPECT_NE(ReadFile(folder + "calls.log").find("DATE\tTIME\tCALL"), std::string::npos);
    EXPECT_NE(ReadFile(folder + "callerid.ini").find("[HTTP]"), std::string::npos);
    EXPECT_FALSE(fs::exists(root + "/bin/calls.log"));
}

}  // namespace
