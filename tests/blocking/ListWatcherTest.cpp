/*
 * Checks that a ListWatcher rereads its list file only after the file on disk changes, and that
 * its reports reach the callback once each. The file can be rewritten in place, replaced by
 * rename, removed, or turned into a directory. The fixture builds one watcher per test over a path
 * in a fresh temporary folder, with an empty second argument and a callback that appends each
 * report text to reports. Each test calls Poll, expecting true after a change and false when
 * nothing changed, then inspects Rules, Unreadable and reports.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/blocking/ListWatcher.h"
#include "tests/support/Files.h"

namespace {

class ListWatcherTest : public ::testing::Test {
protected:
    // Collects just the digits of each current rule, in the watcher's order, so a whole list
    // compares against one vector.
    std::vector<std::string> Digits() const {
        std::vector<std::string> out;
        for (const ListRule& rule : watcher.Rules()) out.push_back(rule.digits);
        return out;
    }

    testsupport::TempFolder folder;
    // folder and path are declared before watcher, so both exist when the watcher is built from
    // path.
    const std::string path = folder.File("blocklist.txt");
    std::vector<std::string> reports;
    // The callback captures this and pushes into reports, which is declared above the watcher: it
    // is built first and destroyed after it.
    ListWatcher watcher{path, {}, [this](const std::string& text) { reports.push_back(text); }};
};

TEST_F(ListWatcherTest, ChangesOnDiskAreReadAtTheNextLook) {
    // A missing file still counts as a change on the first Poll, and it is read as an empty list
    // rather than as unreadable.
    EXPECT_TRUE(watcher.Poll());
    EXPECT_TRUE(watcher.Rules().empty()) << "no file, no rules";
    EXPECT_FALSE(watcher.Unreadable());
    EXPECT_FALSE(watcher.Poll());

    testsupport::WriteFile(path, "0123456\n");
    EXPECT_TRUE(watcher.Poll());
    EXPECT_EQ(Digits(), std::vector<std::string>{"0123456"});
    EXPECT_FALSE(watcher.Poll()) << "unchanged: not read again";

    // Rewritten in place, as some editors save.
    testsupport::WriteFile(path, "0123456\n0654321\n");
    EXPECT_TRUE(watcher.Poll());
    EXPECT_EQ(Digits(), (std::vector<std::string>{"0123456", "0654321"}));

    // Replaced by a new file, as other editors save.
    const std::string fresh = folder.Write("blocklist.txt.new", "0777777\n");
    // rename puts a different file under the same path, and the next Poll still picks up its
    // contents.
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    EXPECT_TRUE(watcher.Poll());
    EXPECT_EQ(Digits(), std::vector<std::string>{"0777777"});

    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_TRUE(watcher.Poll());
    EXPECT_TRUE(watcher.Rules().empty());
    // None of these changes was reported: a missing file and well-formed lines produce no text.
    EXPECT_TRUE(reports.empty());
}

TEST_F(ListWatcherTest, SkippedLinesAreReportedOnceEach) {
    testsupport::WriteFile(path, "rubbish\n0123456\n");
    watcher.Poll();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "blocklist.txt line 1 is skipped: There is no number at the start of the line.");

    testsupport::WriteFile(path, "rubbish\n0123456\n016*\n");
    watcher.Poll();
    ASSERT_EQ(reports.size(), 2u) << "only the new bad line";
    EXPECT_NE(reports[1].find("line 3"), std::string::npos) << reports[1];
    // Both rubbish and 016* are skipped, leaving the single valid number.
    EXPECT_EQ(Digits(), std::vector<std::string>{"0123456"});
}

TEST_F(ListWatcherTest, AFileThatCannotBeReadHoldsNoRulesAndIsReportedOnce) {
    testsupport::WriteFile(path, "0123456\n");
    watcher.Poll();
    ASSERT_EQ(Digits(), std::vector<std::string>{"0123456"});

    ASSERT_EQ(std::remove(path.c_str()), 0);
    // A directory now sits at the path, so the path exists but cannot be read as a list.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_TRUE(watcher.Poll());
    EXPECT_TRUE(watcher.Rules().empty());
    EXPECT_TRUE(watcher.Unreadable());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Cannot read " + path), std::string::npos) << reports[0];

    // Touched again but still unreadable: no second report.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    // chmod alters the directory's metadata between polls, yet no further report follows.
    watcher.Poll();
    EXPECT_EQ(reports.size(), 1u);

    ASSERT_EQ(::rmdir(path.c_str()), 0);
    testsupport::WriteFile(path, "0654321\n");
    // With a readable file back, Unreadable clears and the new rules replace the empty set.
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Unreadable());
    EXPECT_EQ(Digits(), std::vector<std::string>{"0654321"});
}

TEST_F(ListWatcherTest, ANewCountryReadsTheFileAgain) {
    // With an empty national-form converter, an international number gives no rule and one report.
    testsupport::WriteFile(path, "+44 1632 960333\n");
    watcher.Poll();
    EXPECT_TRUE(watcher.Rules().empty());
    ASSERT_EQ(reports.size(), 1u);
    // The converter drops two characters and prefixes 0: the expected rule shows the digits passed
    // in are 441632960333, so substr(2) gives 1632960333 and the result is 01632960333.
    watcher.SetToNationalForm([](std::string_view digits) { return "0" + std::string(digits.substr(2)); });
    // Setting a converter makes the next Poll read the file again even though it is unchanged on
    // disk.
    EXPECT_TRUE(watcher.Poll());
    EXPECT_EQ(Digits(), std::vector<std::string>{"01632960333"});
}

}  // namespace
