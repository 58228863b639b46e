// SIGKILL at random moments while the program's three files are saved over
// and over: each file is always the old or the new whole file, never a part,
// and the next start removes what the killed saves left beside them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/calllog/CallLogTable.h"
#include "app/files/IniFile.h"
#include "app/phonebook/PhoneBookTable.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Two versions of each file, big enough that a save takes a while.
CallLogTable CallLogVersion(char mark) {
    CallLogTable table;
    table.ApplyTitles();
    for (int i = 0; i < 4000; ++i) {
        table.InsertCallRow();
        table.SetCell(CALL_LOG_NUMBER, 1, std::string(11, mark));
        table.SetCell(CALL_LOG_NAME, 1, "Caller " + std::to_string(i));
    }
    return table;
}

PhoneBookTable PhoneBookVersion(char mark) {
    PhoneBookTable table;
    for (int i = 0; i < 2000; ++i) {
        const std::size_t row = table.InsertEntry(table.RowCount());
        table.SetCell(PHONE_BOOK_NAME, row, std::string(8, mark) + std::to_string(i));
        table.SetCell(PHONE_BOOK_NUMBER, row, std::to_string(i));
    }
    return table;
}

std::string SettingsValue(char mark) { return std::string(30000, mark); }

struct Files {
    std::string calls, book, settings;
};

struct Versions {
    CallLogTable logs[2] = {CallLogVersion('a'), CallLogVersion('b')};
    PhoneBookTable books[2] = {PhoneBookVersion('a'), PhoneBookVersion('b')};

    void Save(const Files& files, unsigned n) {
        (void)logs[n % 2].SaveCallLog(files.calls);
        (void)books[n % 2].SavePhoneBook(files.book, PhoneBookLayout{});
        IniFile(files.settings).WriteString("General", "Note", SettingsValue(n % 2 == 0 ? 'a' : 'b'));
    }
};

// Saves version b, then a, then b, ... of all three files until killed.
[[noreturn]] void SaveForEver(Versions& versions, const Files& files) {
    for (unsigned n = 1;; ++n) versions.Save(files, n);
}

TEST(KilledSaves, EveryFileIsTheOldOrTheNewWholeFile) {
    TempFolder dir;
    const Files files{dir.File("calls.log"), dir.File("phonebook.log"), dir.File("callerid.ini")};

    // The bytes each version makes, written once in a folder of their own.
    TempFolder expectedDir;
    std::string expected[3][2];
    for (int v = 0; v < 2; ++v) {
        const char mark = v == 0 ? 'a' : 'b';
        expected[0][v] = CallLogVersion(mark).Serialise();
        expected[1][v] = PhoneBookVersion(mark).Serialise(PhoneBookLayout{});
        IniFile ini(expectedDir.File("callerid.ini"));
        ini.WriteString("General", "Note", SettingsValue(mark));
        expected[2][v] = ReadFile(ini.Path());
    }

    Versions versions;
    versions.Save(files, 0);  // the files as they were

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 60'000);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForEver(versions, files);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const std::string* paths[] = {&files.calls, &files.book, &files.settings};
        for (int f = 0; f < 3; ++f) {
            const std::string now = ReadFile(*paths[f]);
            EXPECT_TRUE(now == expected[f][0] || now == expected[f][1])
                << "round " << round << ": " << *paths[f] << " holds " << now.size() << " bytes";
        }
    }

    // The next start: the loaders read whole files and remove the leftovers
    // of the killed saves beside them.
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        leftovers += entry.path().filename().string().find(".tmp.") != std::string::npos ? 1 : 0;
    std::printf("[ figures  ] %d files left by killed saves\n", leftovers);
    CallLogTable log;
    EXPECT_FALSE(OpenCallLogAtStartup(log, files.calls).has_value());
    PhoneBookTable book;
    PhoneBookLayout layout;
    EXPECT_FALSE(OpenPhoneBookAtStartup(book, files.book, layout, WorkArea{1920, 1040}).has_value());
    EXPECT_EQ(log.RowCount(), 4002u);  // the titles, 4000 calls and the first empty row
    EXPECT_EQ(book.EntryCount(), 2001u);  // the empty row and 2000 entries
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("calls.log.tmp.", 0), 0u) << name;
        EXPECT_NE(name.rfind("phonebook.log.tmp.", 0), 0u) << name;
    }
}

}  // namespace
