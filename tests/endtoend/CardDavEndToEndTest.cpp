// The real program naming calls from a real CardDAV server (Radicale on
// 127.0.0.1 with its own folder and user, the card put through the server):
// a call named from the book; with the server stopped, the next look fails,
// is told once, and calls are still named from the last good copy and
// logged; with a wrong password, calls are logged unnamed and the refusal is
// told once.
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/contacts/RadicaleServer.h"
#include "tests/endtoend/LineFixture.h"
#include "tests/support/Files.h"

namespace endtoend {
namespace {

using namespace std::chrono_literals;

const std::string kUser = "ringer";
const std::string kPassword = "right horse";
const std::string kNumber = "01632960555";

const std::string kCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carla-1\r\nFN:Carla Dav\r\nORG:Dav & Co\r\n"
    "TEL;TYPE=cell:+44 1632 960555\r\nEND:VCARD\r\n";

int Occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class CardDavEndToEnd : public LineEndToEnd {
protected:
    // integrations.ini for the server's book, read again every minute.
    void Configure(const testsupport::RadicaleServer& server, const std::string& password) {
        folder_.Write("integrations.ini", "[Numbers]\r\nCountry=GB\r\n[Contacts]\r\nCardDavUrl=" + server.BookUrl() +
                                              "\r\nCardDavUser=" + kUser + "\r\nCardDavPassword=" + password +
                                              "\r\nCardDavMinutes=1\r\n");
        ::chmod(folder_.File("integrations.ini").c_str(), 0600);
    }
    std::string ProgramStderr() const { return testsupport::ReadFile(folder_.File("program.txt")); }
    // Waits until the program's standard error holds `text`.
    bool AwaitStderr(const std::string& text, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ProgramStderr().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    // Rings the number; true once calls.log holds `calls` rows.
    bool Ring(std::size_t calls) {
        Play("ring " + kNumber);
        return AwaitRows([&](const CallRows& rows) { return DataRows(rows) == calls; }, "the next call");
    }
};

TEST_F(CardDavEndToEnd, CallsAreNamedFromTheBookAndFromItsLastGoodCopyOnceTheServerIsGone) {
    testsupport::RadicaleServer server(kUser, kPassword);
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_EQ(server.Put("carla", kCard), 201) << server.Log();
    Configure(server, kPassword);
    ASSERT_NO_FATAL_FAILURE(StartAll());

    // The book is read beside the start: calls ring until one is named.
    std::size_t calls = 0;
    bool named = false;
    for (int attempt = 0; attempt < 20 && !named; ++attempt) {
        ASSERT_TRUE(Ring(++calls));
        named = Rows()[1][4] == "Carla Dav";
        if (!named) Play("sleep 500");
    }
    ASSERT_TRUE(named) << Show(Rows()) << Diagnostics();
    EXPECT_EQ(Rows()[1][5], "Dav & Co");

    // The next look, a minute on, finds no server: told once, and calls are
    // still named from what was read before.
    server.Stop();
    ASSERT_TRUE(AwaitStderr("cannot be reached", 150s)) << Diagnostics();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Ring(++calls));
        EXPECT_EQ(Rows()[1][4], "Carla Dav") << Show(Rows());
    }
    EXPECT_EQ(Occurrences(ProgramStderr(), "cannot be reached"), 1) << Diagnostics();

    EndWithSigterm();
    EXPECT_EQ(testsupport::ReadFile(folder_.File("phonebook.log")).find("Carla"), std::string::npos);
}

TEST_F(CardDavEndToEnd, AWrongPasswordIsToldOnceAndCallsAreLoggedUnnamed) {
    testsupport::RadicaleServer server(kUser, kPassword);
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_EQ(server.Put("carla", kCard), 201) << server.Log();
    Configure(server, "wrong horse");
    ASSERT_NO_FATAL_FAILURE(StartAll());

    ASSERT_TRUE(AwaitStderr("refused the user name or password", 60s)) << Diagnostics();
    for (std::size_t calls = 1; calls <= 2; ++calls) {
        ASSERT_TRUE(Ring(calls));
        EXPECT_EQ(Rows()[1][3], kNumber);
        EXPECT_NE(Rows()[1][4], "Carla Dav");
    }
    EXPECT_EQ(Occurrences(ProgramStderr(), "refused the user name or password"), 1) << Diagnostics();
    EndWithSigterm();
}

}  // namespace
}  // namespace endtoend
