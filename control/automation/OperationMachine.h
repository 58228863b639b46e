#pragma once
// The control's operation state machine: it decides whether the control is
// busy (IsBusy, the status code that busy-gated methods answer with) and
// whether Connect may go ahead. A pure value type: no link, no window, no
// clock, so every transition can be checked on its own.

#include <cstdint>

enum class OperationState : std::int16_t {
    Closed,           // no device link yet, or after Disconnect
    Connecting,       // inside Connect, before the device link exists
    Ready,            // connected and idle
    AwaitingCounts,   // connected; the unit has not yet reported its counters
    FetchingRecords,  // GetMissedCalls asked for records that have not come yet
    Disconnecting,    // inside Disconnect
    InfoPending,      // an information message is being handled
    EventPending,     // a device event is being handled
    Failed,           // an error came from the device link or the port; final
};

// Inputs, named after the place that feeds them.
enum class OperationInput : std::int16_t {
    ConnectBegin = 1,
    LinkCreated = 2,
    LinkOpening = 3,
    CountsArrived = 4,
    RecordRequested = 5,
    RecordArrived = 6,
    DisconnectBegin = 7,
    DisconnectEnd = 8,
    InfoBegin = 9,
    InfoEnd = 10,
    ErrorBegin = 11,
    ErrorEnd = 12,
    EventBegin = 13,
    EventEnd = 14,
};

// What Feed yields: 0, or 240 when the input is refused in the current state.
inline constexpr std::int16_t OPERATION_ACCEPTED = 0;
inline constexpr std::int16_t OPERATION_REFUSED = 240;

// Status codes the machine sets.
inline constexpr std::int16_t STATUS_CODE_READY = 0;
inline constexpr std::int16_t STATUS_CODE_CLOSED = 1;
inline constexpr std::int16_t STATUS_CODE_BUSY = 6;
inline constexpr std::int16_t STATUS_CODE_FAILED = -1;

class OperationMachine {
public:
    // Feeds one input; returns what it yields. Inputs outside 1..14 are
    // treated like any other input the current state does not list.
    std::int16_t Feed(std::int16_t input);
    std::int16_t Feed(OperationInput input) { return Feed(static_cast<std::int16_t>(input)); }

    OperationState State() const { return state_; }
    std::int16_t StatusCode() const { return statusCode_; }

private:
    void Enter(OperationState state) { state_ = state; }
    void Enter(OperationState state, std::int16_t statusCode);

    OperationState state_ = OperationState::Closed;
    std::int16_t statusCode_ = STATUS_CODE_CLOSED;
};
