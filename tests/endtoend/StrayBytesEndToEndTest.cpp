// Stray bytes on a noisy line, each followed by silence and then a whole
// call: the call reaches calls.log complete, and the noise adds no row.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/endtoend/LineFixture.h"

namespace endtoend {
namespace {

const std::string kNumber = "01632960333";
const std::vector<std::string> kAnsweredCall = {"ring " + kNumber, "offhook", "sleep 1500", "onhook"};

struct Glitch {
    const char* name;
    std::vector<std::string> commands;
};

const Glitch kGlitches[] = {
    {"a lone ESC", {"raw 1b", "sleep 1000"}},
    {"a lone ENQ", {"raw 05", "sleep 1000"}},
    {"a lone DC2", {"raw 12", "sleep 1000"}},
    {"DC4, DC2 and ESC", {"raw 14 12 1b", "sleep 1000"}},
    {"a caller-ID notice without its message", {"raw 1b d1", "sleep 1000"}},
    {"a caller-ID notice and the message's first byte", {"raw 1b d1 80", "sleep 1000"}},
};

bool AnsweredCall(const std::vector<std::string>& row) {
    return row.size() == 9 && row[2] == "IN" && row[3] == kNumber && ParseDuration(row[7]).has_value();
}

// One program run plays the glitches in turn; a glitch whose call does not
// come whole is reported by name, and the next one starts on a fresh run so
// that one fault does not hide behind another.
TEST_F(LineEndToEnd, ACallAfterStrayBytesAndSilenceIsRecordedWhole) {
    bool running = false;
    std::size_t calls = 0;  // answered calls in this run's calls.log
    for (const Glitch& glitch : kGlitches) {
        SCOPED_TRACE(glitch.name);
        if (!running) {
            ASSERT_NO_FATAL_FAILURE(StartAll());
            running = true;
            calls = 0;
        }
        for (const auto& command : glitch.commands) Play(command);
        for (const auto& command : kAnsweredCall) Play(command);
        ++calls;
        const bool came = AwaitRows(
            [&](const CallRows& rows) { return DataRows(rows) >= calls && AnsweredCall(rows[1]); },
            "the answered call after " + std::string(glitch.name));
        const CallRows rows = Rows();
        const bool whole = came && DataRows(rows) == calls &&
                           std::all_of(rows.begin() + 1, rows.end(), AnsweredCall);
        if (came) {
            EXPECT_TRUE(whole) << "after " << glitch.name << " calls.log holds a row of no call:\n"
                               << Show(rows) << Diagnostics();
        }
        if (!whole) {
            StopAll();
            running = false;
        }
    }
    if (running) EndWithSigterm();
}

}  // namespace
}  // namespace endtoend
