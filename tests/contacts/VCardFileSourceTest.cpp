/*
 * Tests a contact source that reads vCard text from one file, or from every .vcf file of a folder.
 * Refresh says whether the contacts changed, Contacts gives the result of the last good read, and
 * TakeProblem hands over a failure once. Each test writes files into a temporary folder, calls
 * Refresh and compares the contact names in the order they were read.
 */
#include "app/contacts/VCardFileSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/Files.h"

namespace {

using testsupport::TempFolder;

// One minimal version 3.0 card with CRLF line ends, so each call adds exactly one contact with a
// single number.
std::string Card(const std::string& name, const std::string& number) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

// Keeps the names in the order Contacts returns them, so the tests also check the order of files
// and cards.
std::vector<std::string> Names(const VCardFileSource& source) {
    std::vector<std::string> names;
    for (const auto& contact : source.Contacts()) names.push_back(contact.name);
    return names;
}

TEST(VCardFileSource, ReadsAFileAgainOnlyWhenItChanged) {
    TempFolder folder;
    const std::string path = folder.Write("book.vcf", Card("Tobias Fenwick", "01632 960333"));
    VCardFileSource source(path);
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), std::vector<std::string>{"Tobias Fenwick"});
    // A second Refresh with nothing changed returns false, so here false means no new contacts
    // rather than a failure.
    EXPECT_FALSE(source.Refresh());
    testsupport::WriteFile(path, Card("Tobias Fenwick", "01632 960333") + Card("Ines Marlow", "01632 960444"));
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"Tobias Fenwick", "Ines Marlow"}));
    EXPECT_FALSE(source.TakeProblem());
}

TEST(VCardFileSource, ReadsEveryVcfFileOfAFolderInNameOrder) {
    TempFolder folder;
    folder.Write("b.vcf", Card("Second", "2"));
    folder.Write("a.VCF", Card("First", "1"));
    folder.Write("notes.txt", Card("Not a book", "3"));
    folder.Write(".hidden.vcf", Card("Hidden", "4"));
    VCardFileSource source(folder.Path());
    EXPECT_TRUE(source.Refresh());
    // a.VCF is read and sorts before b.vcf, so the extension matches in either case; notes.txt and
    // the dot-file are left out.
    EXPECT_EQ(Names(source), (std::vector<std::string>{"First", "Second"}));
    EXPECT_FALSE(source.Refresh());
    folder.Write("c.vcf", Card("Third", "3"));
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"First", "Second", "Third"}));
    // Removing a file counts as a change: Refresh returns true and that file's card is gone.
    std::filesystem::remove(folder.File("a.VCF"));
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"Second", "Third"}));
}

TEST(VCardFileSource, AFailedReadKeepsTheLastGoodContactsAndIsReportedOnce) {
    TempFolder folder;
    const std::string path = folder.Write("book.vcf", Card("Kept", "1"));
    VCardFileSource source(path);
    ASSERT_TRUE(source.Refresh());

    std::filesystem::remove(path);
    // The missing file makes Refresh false, and the problem text names the path and carries the
    // system's "No such file" message.
    EXPECT_FALSE(source.Refresh());
    const auto problem = source.TakeProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(path), std::string::npos) << *problem;
    EXPECT_NE(problem->find("No such file"), std::string::npos) << *problem;
    // The same failure a second time is not reported again, and the contacts of the last good read
    // stay.
    EXPECT_FALSE(source.Refresh());
    EXPECT_FALSE(source.TakeProblem());
    EXPECT_EQ(Names(source), std::vector<std::string>{"Kept"});

    testsupport::WriteFile(path, Card("Back", "1"));
    // Once the file is back, Refresh succeeds and no problem is left waiting to be taken.
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), std::vector<std::string>{"Back"});
    EXPECT_FALSE(source.TakeProblem());

    // Too large to read: refused, the contacts stay, and this new failure is
    // reported even though it reads like the one before.
    std::filesystem::resize_file(path, kMaxVCardBytes + 1);
    // A file one byte over kMaxVCardBytes is refused.
    EXPECT_FALSE(source.Refresh());
    const auto tooLarge = source.TakeProblem();
    ASSERT_TRUE(tooLarge);
    EXPECT_NE(tooLarge->find("larger than"), std::string::npos) << *tooLarge;
    EXPECT_EQ(Names(source), std::vector<std::string>{"Back"});
}

TEST(VCardFileSource, AnUnreadableFileInAFolderFailsTheWholeRead) {
    // Root ignores the mode set below, so the file would stay readable and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempFolder folder;
    folder.Write("a.vcf", Card("First", "1"));
    const std::string locked = folder.Write("b.vcf", Card("Second", "2"));
    VCardFileSource source(folder.Path());
    ASSERT_TRUE(source.Refresh());
    ::chmod(locked.c_str(), 0);
    folder.Write("a.vcf", Card("Changed", "1"));
    // a.vcf has changed but b.vcf cannot be opened, so the whole read fails: neither the change
    // nor a partial list is taken.
    EXPECT_FALSE(source.Refresh());
    EXPECT_TRUE(source.TakeProblem());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"First", "Second"}));
    ::chmod(locked.c_str(), 0600);
    // With read permission back, the next Refresh picks up the change to a.vcf together with
    // b.vcf.
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(Names(source), (std::vector<std::string>{"Changed", "Second"}));
}

}  // namespace
