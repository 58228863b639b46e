// A day of calls played by the unit emulator against the real program in a
// temporary program folder, its clock started shortly before midnight
// (with libfaketime; on the real clock in an AddressSanitizer build). The
// expected calls.log is worked out from the script alone and compared row by
// row; the page the program serves at the end must show the same calls.
//
// DAY_CALLS and DAY_SEED choose another day (scripts/day-of-calls.sh plays
// a full one).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/PhoneBookFile.h"
#include "tests/web/LoopbackClient.h"
#include "tools/dayofcalls/DayCheck.h"
#include "tools/dayofcalls/DayFixture.h"
#include "tools/dayofcalls/DayModel.h"
#include "tools/dayofcalls/DayScript.h"

namespace {

using namespace std::chrono_literals;
using namespace dayofcalls;
using testsupport::ChildProcess;
using testsupport::ProgramFolderCopy;
using testsupport::ReadFile;

constexpr const char* kClockStart = "2026-12-15 23:59:00";

// libfaketime cannot start inside a program built with AddressSanitizer (its
// clock is read before the library is ready, and the program hangs), so such
// a build plays the day on the real clock: everything but the midnight.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kClockCanBeSet = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kClockCanBeSet = false;
#else
constexpr bool kClockCanBeSet = true;
#endif
#else
constexpr bool kClockCanBeSet = true;
#endif

// The local time now in the shapes of a row ("15 Dec 2026", "23:59:00"), as
// seconds for the checks.
std::int64_t LocalClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02d %s %04d", local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::int64_t seconds = 0;
    ParseMoment(date, time, &seconds);
    return seconds;
}
constexpr std::int64_t kMidnightAtMs = 60000;

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// True when nothing listens on 127.0.0.1:8079 now.
bool PagePortFree() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8079);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// Sets environment variables for the processes started while it lives.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first, it->second->c_str(), 1);
            else ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::string Joined(const Problems& problems) {
    std::string text;
    for (const std::string& p : problems) text += "  " + p + "\n";
    return text;
}

TEST(DayOfCalls, EveryCallOfTheDayIsInCallsLogAndOnThePage) {
    if (kClockCanBeSet) {
        ASSERT_TRUE(std::filesystem::exists(BR_FAKETIME_LIBRARY))
            << "libfaketime is missing (Debian package faketime; scripts/install-deps.sh installs it)";
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);

    DayPlan plan;
    plan.calls = FromEnvironment("DAY_CALLS", 55);
    plan.seed = static_cast<std::uint32_t>(FromEnvironment("DAY_SEED", 2026));
    plan.midnightAtMs = kMidnightAtMs;
    const std::string script = GenerateDay(plan);
    const ExpectedDay day = ExpectDay(script, DayPhoneBook(), DialPrefix{kDayPrefix, true});

    const bool pageChecked = PagePortFree();
    ProgramFolderCopy folder;
    std::string settings = DaySettingsFile();
    if (!pageChecked) settings.replace(settings.find("[HTTP]\r\nEnabled=1"), 17, "[HTTP]\r\nEnabled=0");
    folder.Write("callerid.ini", settings);
    testsupport::PhoneBookFile book;
    for (const BookEntry& entry : DayPhoneBook()) book.entries.push_back({entry.name, entry.number, entry.company});
    testsupport::WritePhoneBook(folder.File("phonebook.log"), book);
    folder.Write("calls.log", DayCallsFile());
    const std::string scriptFile = folder.Write("day.txt", script);

    const std::int64_t realClockAtStart = LocalClockNow();
    ChildProcess unit(std::string(BR_PROGRAM_DIR) + "/unitsim", {"--link", folder.File("COM1"), "--script", scriptFile},
                      folder.File("unitsim.log"));
    ASSERT_TRUE(unit.ReadLine(10s).has_value()) << unit.Stderr();
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i) std::this_thread::sleep_for(20ms);

    std::optional<ChildProcess> program;
    if (!kClockCanBeSet) {
        program.emplace(folder.Executable(), std::vector<std::string>{}, folder.File("program.log"));
    } else {
        ScopedEnvironment environment;
        environment.Set("LD_PRELOAD", BR_FAKETIME_LIBRARY);
        environment.Set("FAKETIME", std::string("@") + kClockStart);
        environment.Set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        program.emplace(folder.Executable(), std::vector<std::string>{}, folder.File("program.log"));
    }

    // The emulator reads its standard input once the script is over: the
    // note it logs for this line says the day has been played.
    unit.Write("counts 2 0 0\n");
    ASSERT_TRUE(testsupport::WaitForFileText(folder.File("unitsim.log"), "clock replies now report",
                                             std::chrono::milliseconds(day.lengthMs) + 60s))
        << unit.Stderr();
    std::this_thread::sleep_for(1s);  // the program handles the last hang-up

    std::string page;
    if (pageChecked) {
        webtest::LoopbackClient browser(8079);
        browser.Send("GET / HTTP/1.0\r\n\r\n");
        page = browser.ReadToEnd(10s).bytes;
    }
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(30s), 0) << program->Stderr();
    unit.Signal(SIGTERM);
    unit.Wait(10s);

    // Script time 0 is when the emulator started; the program's clock began
    // at kClockStart (or the real time) a moment later.
    std::int64_t clockAtStart = realClockAtStart;
    if (kClockCanBeSet) {
        ASSERT_TRUE(ParseMoment("15 Dec 2026", "23:59:00", &clockAtStart));
    }
    const std::string callsLog = ReadFile(folder.File("calls.log"));
    const Problems logProblems = CheckCallsLog(day, YesterdaysRows(), callsLog, CheckSettings{clockAtStart});
    EXPECT_TRUE(logProblems.empty()) << Joined(logProblems) << "calls.log:\n" << callsLog << "\nemulator log:\n"
                                     << unit.Stderr() << "\nprogram:\n" << program->Stderr();

    if (pageChecked) {
        const Problems pageProblems = CheckPage(day, callsLog, page);
        EXPECT_TRUE(pageProblems.empty()) << Joined(pageProblems) << page;
    } else {
        std::printf("note: port 8079 was taken, so the page was not checked\n");
    }

    // The unit announced the calls it kept from before the start; they are
    // not calls of the day and made no row. Every frame was answered in time.
    EXPECT_NE(unit.Stderr().find("clock reply: in " + std::to_string(day.storedCalls) + " out 0"), std::string::npos)
        << unit.Stderr();
    EXPECT_EQ(unit.Stderr().find("no reply"), std::string::npos) << unit.Stderr();
}

}  // namespace
