// The real executable in a temporary program folder: started with prepared
// files, ended by a signal, judged by the files it leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;

// Windows without a display; texts in the C locale.
struct Offscreen : ::testing::Test {
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }
};

// Start-up is over once the phone-book window has written its new file.
bool WaitUntilStarted(const ProgramFolderCopy& folder) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(folder.File("phonebook.log"))) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

const std::string kSettings =
    "; kept as it is\r\n[Comport]\r\nPort=9\r\n[Extra]\r\nKeep=me\r\n[General]\r\nPopup=1\r\nPrefixNumber=0044\r\n";
const std::string kCalls =
    "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
    "01/02/2026\t10:11:12\tIN\t0123\tAnn\tAcme\t\t00:01:05\t\t\r\n";

TEST_F(Offscreen, SigtermSavesEverythingAndEndsWithCodeZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        ProgramFolderCopy folder;
        folder.Write("callerid.ini", kSettings);
        folder.Write("calls.log", kCalls);
        ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
        ASSERT_TRUE(WaitUntilStarted(folder)) << program.Stderr();
        program.Signal(signal);
        EXPECT_EQ(program.Wait(20s), 0) << program.Stderr();

        // Every key written in place or appended to its section; what the
        // program does not know stays.
        EXPECT_EQ(ReadFile(folder.File("callerid.ini")),
                  "; kept as it is\r\n[Comport]\r\nPort=9\r\n[Extra]\r\nKeep=me\r\n[General]\r\nPopup=1\r\n"
                  "PrefixNumber=0044\r\nAllowCloseX=0\r\nSwitchPar=0\r\nPrefix=0\r\nPrefixBracket=0\r\nMuteSound=0\r\n"
                  "[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n");
        EXPECT_EQ(ReadFile(folder.File("calls.log")), kCalls);
        const std::string book = ReadFile(folder.File("phonebook.log"));
        EXPECT_EQ(book.rfind("GenerelSettings,0\r\n", 0), 0u) << book;
        EXPECT_NE(book.find("NAME,NUMBER,COMPANY,\"ADDRESS 1\",\"ADDRESS 2\",TOWN,COUNTY,POSTCODE,NOTE1,NOTE2\r\n,,,,,,,,,\r\n"),
                  std::string::npos)
            << book;
    }
}

TEST_F(Offscreen, AFileThatCannotBeWrittenAtTheSignalIsReportedAndTheCodeIsOne) {
    ProgramFolderCopy folder;
    folder.Write("callerid.ini", kSettings);
    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    ASSERT_TRUE(WaitUntilStarted(folder)) << program.Stderr();
    // A folder now stands where the phone book's file was.
    std::filesystem::remove(folder.File("phonebook.log"));
    std::filesystem::create_directory(folder.File("phonebook.log"));
    folder.Write("phonebook.log/keep", "");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 1);
    EXPECT_NE(program.Stderr().find("Can't write to file:\n" + folder.File("phonebook.log")), std::string::npos)
        << program.Stderr();
    // The rest was still saved.
    EXPECT_NE(ReadFile(folder.File("calls.log")).find("DATE\tTIME"), std::string::npos);
}

TEST_F(Offscreen, ASignalEndsTheProgramAlsoWhileAMessageBoxWaitsForTheUser) {
    ProgramFolderCopy folder;
    folder.Write("callerid.ini", kSettings);
    // An unreadable calls.log: start-up tells the user in a box nobody closes.
    std::filesystem::create_directory(folder.File("calls.log"));
    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    ASSERT_TRUE(WaitUntilStarted(folder)) << program.Stderr();
    std::this_thread::sleep_for(300ms);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0) << program.Stderr();
    // The unreadable file was kept aside and the call log saved anew.
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("calls.log.unreadable")));
    EXPECT_EQ(ReadFile(folder.File("calls.log")).rfind("DATE\tTIME\tCALL", 0), 0u);
}

TEST_F(Offscreen, WithoutTheControlTheProgramSaysWhatIsMissingAndWritesNothing) {
    const struct {
        const char* leftOut;
        const char* named;
    } cases[] = {
        {"automation.reg", "automation.reg"},
        {"libtavi.so", "libtavi.so"},
    };
    for (const auto& c : cases) {
        ProgramFolderCopy folder({c.leftOut});
        const auto before = folder.Names();
        ChildProcess program(folder.Executable(), {}, folder.Path() + "../stderr-" + c.leftOut + ".txt");
        EXPECT_EQ(program.Wait(20s), 1) << c.leftOut;
        EXPECT_NE(program.Stderr().find(c.named), std::string::npos) << program.Stderr();
        EXPECT_EQ(folder.Names(), before) << c.leftOut;
        std::filesystem::remove(folder.Path() + "../stderr-" + c.leftOut + ".txt");
    }
}

}  // namespace
