/*
 * Checks the control's operation machine by giving each of its nine states every input from 1 to
 * 14 and comparing the state, status code and yielded value with a table. MachineIn reaches a
 * state by replaying the inputs that lead there on a fresh machine, so each check starts from a
 * machine that got there the ordinary way. Expected works out the wanted outcome in three steps:
 * input 11 fails any state, then the listed transitions apply, then the default for the state from
 * Otherwise. Further tests fix the starting state, show that Failed is never left, and run a
 * connect and disconnect round trip.
 */
#include <gtest/gtest.h>

#include <vector>
#include <map>
#include <string>

#include "control/automation/OperationMachine.h"

namespace {

using S = OperationState;

// Turns a state into text so that failures print a name; the last return covers a value outside
// the listed enumerators.
const char* Name(S s) {
    switch (s) {
    case S::Closed: return "Closed";
    case S::Connecting: return "Connecting";
    case S::Ready: return "Ready";
    case S::AwaitingCounts: return "AwaitingCounts";
    case S::FetchingRecords: return "FetchingRecords";
    case S::Disconnecting: return "Disconnecting";
    case S::InfoPending: return "InfoPending";
    case S::EventPending: return "EventPending";
    case S::Failed: return "Failed";
    }
    return "?";
}

// Brings a fresh machine into a state through the inputs that lead there.
OperationMachine MachineIn(S state) {
    // Input 1 starts a connect and 2 ends it, so each state past Ready is reached by {1, 2} plus
    // the one input that leaves Ready for it; Failed needs only 11, since an error reaches every
    // state.
    static const std::map<S, std::vector<std::int16_t>> paths = {
        {S::Closed, {}},          {S::Connecting, {1}},          {S::Ready, {1, 2}},
        {S::AwaitingCounts, {1, 2, 3}}, {S::FetchingRecords, {1, 2, 5}}, {S::Disconnecting, {1, 2, 7}},
        {S::InfoPending, {1, 2, 9}},    {S::EventPending, {1, 2, 13}},  {S::Failed, {11}},
    };
    OperationMachine m;
    for (std::int16_t in : paths.at(state)) m.Feed(in);
    // Fails at once if a path no longer leads to its state, because every check built on that
    // machine would then test the wrong state.
    EXPECT_EQ(m.State(), state) << "path to " << Name(state);
    return m;
}

// What one Feed should leave: the state, the code StatusCode then reads back, and the value Feed
// returns.
struct Outcome {
    S to;
    std::int16_t statusCode;
    std::int16_t yield;
};

// The status code a state holds when reached by MachineIn.
std::int16_t CodeOf(S s) {
    // Closed and Connecting hold 1, the three states that wait on the unit hold 6, Ready and the
    // two pending states hold 0, and Failed holds -1.
    switch (s) {
    case S::Closed:
    case S::Connecting: return 1;
    case S::Ready:
    case S::InfoPending:
    case S::EventPending: return 0;
    case S::AwaitingCounts:
    case S::FetchingRecords:
    case S::Disconnecting: return 6;
    case S::Failed: return -1;
    }
    return 99;
}

// The transitions: listed ones first, then what every other input does in
// that state. "keep" means state and status code stay as they were.
struct Listed {
    S from;
    std::int16_t input;
    Outcome out;
};

// Every transition that changes state, apart from an error; Failed + 12 is listed because it keeps
// the state yet must yield 0 rather than Otherwise's 240.
const Listed kListed[] = {
    {S::Ready, 3, {S::AwaitingCounts, 6, 0}},
    {S::Ready, 5, {S::FetchingRecords, 6, 0}},
    {S::Ready, 7, {S::Disconnecting, 6, 0}},
    {S::Ready, 9, {S::InfoPending, 0, 0}},
    {S::Ready, 13, {S::EventPending, 0, 0}},
    {S::Closed, 1, {S::Connecting, 1, 0}},
    {S::Connecting, 2, {S::Ready, 0, 0}},
    {S::AwaitingCounts, 4, {S::Ready, 0, 0}},
    {S::FetchingRecords, 6, {S::Ready, 0, 0}},
    {S::InfoPending, 10, {S::Ready, 0, 0}},
    {S::EventPending, 14, {S::Ready, 0, 0}},
    {S::Failed, 12, {S::Failed, -1, 0}},
};

// A yield of 240 marks a refused input: Closed, Connecting and Failed refuse any unlisted input,
// Ready ignores it, and Disconnecting closes on it, e.g. Disconnecting + 3 gives Closed, code 1,
// yield 0.
Outcome Otherwise(S from) {
    switch (from) {
    case S::Ready: return {S::Ready, 0, 0};
    case S::Closed: return {S::Closed, 1, 240};
    case S::Connecting: return {S::Connecting, 1, 240};
    case S::Disconnecting: return {S::Closed, 1, 0};
    case S::Failed: return {S::Failed, -1, 240};
    default: return {from, CodeOf(from), 0};  // AwaitingCounts, FetchingRecords, InfoPending, EventPending
    }
}

// The error check comes first, so Failed + 11 yields 0 even though Failed's default would yield
// 240.
Outcome Expected(S from, std::int16_t input) {
    if (input == 11) return {S::Failed, -1, 0};  // an error reaches every state
    for (const Listed& l : kListed) {
        if (l.from == from && l.input == input) return l.out;
    }
    return Otherwise(from);
}

// Each of the 9 × 14 = 126 pairs gets a fresh machine from MachineIn, so the effect of one input
// never carries into the next check.
TEST(OperationMachine, EveryStateAndInput) {
    const S states[] = {S::Closed,        S::Connecting,    S::Ready,       S::AwaitingCounts, S::FetchingRecords,
                        S::Disconnecting, S::InfoPending,   S::EventPending, S::Failed};
    for (S from : states) {
        for (int i = 1; i <= 14; ++i) {
            const auto input = static_cast<std::int16_t>(i);
            OperationMachine m = MachineIn(from);
            const std::int16_t yield = m.Feed(input);
            const Outcome want = Expected(from, input);
            SCOPED_TRACE(std::string(Name(from)) + " + " + std::to_string(input));
            // Compares names rather than enum values so that a mismatch prints readable states.
            EXPECT_EQ(Name(m.State()), std::string(Name(want.to)));
            EXPECT_EQ(m.StatusCode(), want.statusCode);
            EXPECT_EQ(yield, want.yield);
        }
    }
}

TEST(OperationMachine, StartsClosedWithStatusCodeOne) {
    OperationMachine m;
    EXPECT_EQ(m.State(), S::Closed);
    EXPECT_EQ(m.StatusCode(), 1);
}

TEST(OperationMachine, StatusCodeStaysMinusOneWhateverFollows) {
    OperationMachine m = MachineIn(S::Ready);
    m.Feed(OperationInput::ErrorBegin);
    // Inputs 0 and 15 lie outside the 1 to 14 range, and the machine must still stay Failed with
    // -1 for them.
    for (int input : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 0, 15}) {
        m.Feed(static_cast<std::int16_t>(input));
        EXPECT_EQ(m.StatusCode(), -1) << "after input " << input;
        EXPECT_EQ(m.State(), S::Failed);
    }
}

// Inputs 1 to 4 connect and then make a counts round trip out of Ready and back, each yielding 0;
// the two disconnect inputs then close the machine, and a closed machine takes ConnectBegin again.
TEST(OperationMachine, ConnectDisconnectRoundTrip) {
    OperationMachine m;
    for (int in : {1, 2, 3, 4}) EXPECT_EQ(m.Feed(static_cast<std::int16_t>(in)), 0);
    EXPECT_EQ(m.State(), S::Ready);
    EXPECT_EQ(m.StatusCode(), 0);
    m.Feed(OperationInput::DisconnectBegin);
    m.Feed(OperationInput::DisconnectEnd);
    EXPECT_EQ(m.State(), S::Closed);
    EXPECT_EQ(m.StatusCode(), 1);
    EXPECT_EQ(m.Feed(OperationInput::ConnectBegin), 0);  // a closed control connects again
}

}  // namespace
