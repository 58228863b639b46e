// Reading the calls the unit kept (integrations.ini: at every connect) over
// a line at the real rate, while the unit rings, keeps many calls, keeps
// more after a read, or stops answering half way.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/LineFixture.h"

namespace endtoend {
namespace {

using namespace std::chrono_literals;

// The log line of the program's request for the next kept call.
const std::string kRequest = "1b a6  next stored call";

std::vector<std::string> Stores(const std::vector<std::string>& numbers) {
    std::vector<std::string> commands;
    for (const auto& number : numbers) commands.push_back("store " + number);
    return commands;
}

class KeptCallsRead : public LineEndToEnd {
protected:
    void SetUp() override {
        LineEndToEnd::SetUp();
        folder_.Write("integrations.ini", kFetchAtConnect);
    }

    // Waits until calls.log holds an IN row for each number, then checks it
    // holds nothing more: no call twice, no row without a number. None of
    // these calls was answered, so none has a duration.
    void AwaitCalls(std::vector<std::string> numbers) {
        std::sort(numbers.begin(), numbers.end());
        const auto inNumbers = [](const CallRows& rows) {
            std::vector<std::string> found;
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (rows[i].size() > 3 && rows[i][2] == "IN") found.push_back(rows[i][3]);
            std::sort(found.begin(), found.end());
            return found;
        };
        const bool came = AwaitRows(
            [&](const CallRows& rows) {
                const auto found = inNumbers(rows);
                return std::includes(found.begin(), found.end(), numbers.begin(), numbers.end());
            },
            std::to_string(numbers.size()) + " calls");
        if (!came) return;
        const CallRows rows = Rows();
        SCOPED_TRACE("calls.log:\n" + Show(rows));
        EXPECT_EQ(inNumbers(rows), numbers);
        EXPECT_EQ(DataRows(rows), numbers.size());
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 9u) << "row " << i;
            EXPECT_EQ(rows[i][7], "") << "row " << i;
            EXPECT_TRUE(ParseDateAndTime(rows[i][0], rows[i][1])) << "row " << i;
        }
    }
};

// The unit rings while its answer to a request for a kept call is held: the
// live call and both kept calls are recorded.
TEST_F(KeptCallsRead, ARingDuringTheReadIsRecordedBesideTheKeptCalls) {
    ASSERT_NO_FATAL_FAILURE(StartAll({"store 01632960111", "store 07700900222", "delay-stored 3000"}));
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kRequest));
    Play("ring 07700900555");
    AwaitCalls({"07700900555", "01632960111", "07700900222"});
    EndWithSigterm();
    AwaitCalls({"07700900555", "01632960111", "07700900222"});
}

TEST_F(KeptCallsRead, TwelveKeptCallsAllReachTheCallLog) {
    std::vector<std::string> numbers;
    for (int n = 201; n <= 212; ++n) numbers.push_back("01632960" + std::to_string(n));
    ASSERT_NO_FATAL_FAILURE(StartAll(Stores(numbers)));
    AwaitCalls(numbers);
    EndWithSigterm();
}

// A second read in the same run adds the calls kept since the first. The
// program reads at every connect; it connects again by itself when the
// unit's line goes and comes back (the relay ended and started again, as a
// cable pulled out and plugged back in).
TEST_F(KeptCallsRead, ASecondReadAddsTheCallsKeptSinceTheFirst) {
    ASSERT_NO_FATAL_FAILURE(StartAll(Stores({"01632960301", "01632960302"})));
    AwaitCalls({"01632960301", "01632960302"});
    Play("store 01632960303");
    Play("store 01632960304");
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("stored call 01632960304"));

    relay_->Signal(SIGTERM);
    ASSERT_EQ(relay_->Wait(kStepTimeout), 0) << relay_->Stderr();
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_NO_FATAL_FAILURE(AwaitUnitLog("ack to clock reply", 2));
    AwaitCalls({"01632960301", "01632960302", "01632960303", "01632960304"});
    EndWithSigterm();
}

// The unit stops (SIGSTOP) after the first request of a read, its answer
// held: the program stays responsive.
class StoppedUnit : public KeptCallsRead {
protected:
    void StartAndStopTheUnitDuringTheRead() {
        ASSERT_NO_FATAL_FAILURE(
            StartAll({"store 01632960401", "store 01632960402", "store 01632960403", "delay-stored 2000"}));
        ASSERT_NO_FATAL_FAILURE(AwaitUnitLog(kRequest));
        unit_->Signal(SIGSTOP);
    }
};

TEST_F(StoppedUnit, SigtermEndsTheProgramWhileTheUnitIsStopped) {
    ASSERT_NO_FATAL_FAILURE(StartAndStopTheUnitDuringTheRead());
    EndWithSigterm();
}

// Stopped for longer than the program waits for an answer: the record the
// unit handed out at the request comes late, and is still recorded.
TEST_F(StoppedUnit, TheLateRecordIsStillRecordedOnceTheUnitGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartAndStopTheUnitDuringTheRead());
    std::this_thread::sleep_for(12s);
    EXPECT_FALSE(program_->Wait(0ms).has_value()) << "the program ended\n" << Diagnostics();
    unit_->Signal(SIGCONT);
    const auto hasLateRecord = [](const CallRows& rows) {
        return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
            return row.size() > 3 && row[2] == "IN" && row[3] == "01632960401";
        });
    };
    EXPECT_TRUE(AwaitRows(hasLateRecord, "the late record 01632960401"));
    EndWithSigterm();
    EXPECT_TRUE(hasLateRecord(Rows())) << Show(Rows());
}

}  // namespace
}  // namespace endtoend
