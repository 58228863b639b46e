// calls.log and phonebook.log that cannot be used at start-up: a folder in
// the file's place (the tests run as root, which reads any file), or a file
// whose shape would blow the table up. The program starts with an empty
// table, tells the user, and keeps the old file aside at the first save.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/faults/ProgramWindowFixture.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// One line of 10,000 separators, then 10,000 short lines: about 40 KB.
std::string BlowUpShape(char separator) {
    std::string text(10'000, separator);
    text += "\r\n";
    for (int i = 0; i < 10'000; ++i) text += "x\r\n";
    return text;
}

struct UnusableFile {
    const char* name;
    const char* file;
    // Puts the unusable thing in place; returns what must be found kept aside
    // (a file's bytes, or the bytes of "inside" for a folder).
    std::function<std::string(const std::string& path)> make;
    bool isFolder;
    // The reason the start-up message gives, or nothing when the file is
    // only reported when it is kept aside.
    const char* startReason;
};

const UnusableFile kCases[] = {
    {"calls.log is a folder", "calls.log",
     [](const std::string& path) {
         std::filesystem::create_directory(path);
         WriteFile(path + "/inside", "the old calls");
         return std::string("the old calls");
     },
     true, "Is a directory"},
    {"calls.log of one line of 10,000 TABs and 10,000 short lines", "calls.log",
     [](const std::string& path) {
         WriteFile(path, BlowUpShape('\t'));
         return BlowUpShape('\t');
     },
     false, "too large to load"},
    {"phonebook.log is a folder", "phonebook.log",
     [](const std::string& path) {
         std::filesystem::create_directory(path);
         WriteFile(path + "/inside", "the old book");
         return std::string("the old book");
     },
     true, nullptr},
    {"phonebook.log whose last line holds 10,000 commas", "phonebook.log",
     [](const std::string& path) {
         std::string book = "623,375,200,200,200,200,200,200,200,200,200,200,93,122\r\nNAME,NUMBER\r\n";
         for (int i = 0; i < 10'000; ++i) book += "a,1\r\n";
         book += std::string(10'000, ',') + "\r\n";
         WriteFile(path, book);
         return book;
     },
     false, nullptr},
};

using UnusableAtStart = ProgramWindowFixture;

TEST_F(UnusableAtStart, TheProgramStartsEmptyTellsTheUserAndKeepsTheOldFileAside) {
    for (const UnusableFile& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder caseDir;
        UseFolder(caseDir.Path());
        WriteFile(folder + "callerid.ini", "[Comport]\r\nPort=99\r\n");
        const std::string path = folder + c.file;
        const std::string old = c.make(path);
        dialogs.messages.clear();

        const auto begin = std::chrono::steady_clock::now();
        Start();
        const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
        std::printf("[ figures  ] start-up with %s: %.1f ms\n", c.name, took.count());

        if (c.startReason != nullptr) {
            EXPECT_TRUE(Contains(MessageTexts(), "Cannot open file \"" + path + "\". ")) << testing::PrintToString(MessageTexts());
            EXPECT_TRUE(Contains(MessageTexts(), c.startReason)) << testing::PrintToString(MessageTexts());
        }
        // A call is kept and saved; the close saves the rest.
        Call("01632960777");
        EXPECT_TRUE(Close().empty());

        const std::string kept = path + ".unreadable";
        EXPECT_TRUE(Contains(MessageTexts(), "it has been kept as \"" + kept + "\"")) << testing::PrintToString(MessageTexts());
        EXPECT_EQ(ReadFile(c.isFolder ? kept + "/inside" : kept), old);
        EXPECT_NE(ReadFile(folder + "calls.log").find("\tIN\t01632960777\t"), std::string::npos);
        const std::string book = ReadFile(folder + "phonebook.log");
        EXPECT_EQ(book.rfind("GenerelSettings,0\r\n", 0), 0u) << book.substr(0, 200);
        EXPECT_LT(book.size(), 1000u);  // a new, empty book
    }
}

}  // namespace
