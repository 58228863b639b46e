/*
 * Runs the control's operation state machine: Feed maps one input to a transition through Enter,
 * which also sets the status code that IsBusy and the busy-gated methods read. ErrorBegin is
 * checked before the state switch, so it moves any state to Failed; Failed then refuses everything
 * but ErrorEnd, which keeps it Failed. Closed and Connecting refuse any input they do not list.
 * The pending states accept every input but leave only on their matching one.
 */
#include "control/automation/OperationMachine.h"

void OperationMachine::Enter(OperationState state, std::int16_t statusCode) {
    state_ = state;
    // A failed control stays failed: its status code never changes again.
    if (statusCode_ != STATUS_CODE_FAILED) statusCode_ = statusCode;
}

std::int16_t OperationMachine::Feed(std::int16_t input) {
    const auto in = static_cast<OperationInput>(input);

    // An error reaches every state, Disconnecting included.
    if (in == OperationInput::ErrorBegin) {
        Enter(OperationState::Failed, STATUS_CODE_FAILED);
        return OPERATION_ACCEPTED;
    }

    switch (state_) {
    case OperationState::Ready:
        switch (in) {
        case OperationInput::LinkOpening: Enter(OperationState::AwaitingCounts, STATUS_CODE_BUSY); break;
        case OperationInput::RecordRequested: Enter(OperationState::FetchingRecords, STATUS_CODE_BUSY); break;
        case OperationInput::DisconnectBegin: Enter(OperationState::Disconnecting, STATUS_CODE_BUSY); break;
        // With no status code given, Ready's code of 0 carries over, so handling an info message
        // or event does not make the control busy.
        case OperationInput::InfoBegin: Enter(OperationState::InfoPending); break;
        case OperationInput::EventBegin: Enter(OperationState::EventPending); break;
        // Any other input returns Ready with status 0. This includes CountsArrived, RecordArrived,
        // the End inputs and numbers outside 1..14.
        default: Enter(OperationState::Ready, STATUS_CODE_READY); break;
        }
        return OPERATION_ACCEPTED;

    case OperationState::Closed:
        if (in == OperationInput::ConnectBegin) {
            Enter(OperationState::Connecting);
            return OPERATION_ACCEPTED;
        }
        return OPERATION_REFUSED;

    case OperationState::Connecting:
        if (in == OperationInput::LinkCreated) {
            Enter(OperationState::Ready, STATUS_CODE_READY);
            return OPERATION_ACCEPTED;
        }
        return OPERATION_REFUSED;

    // Any input ends Disconnecting, not only DisconnectEnd. For example, an InfoBegin fed here
    // also lands in Closed with status 1.
    case OperationState::Disconnecting:
        Enter(OperationState::Closed, STATUS_CODE_CLOSED);
        return OPERATION_ACCEPTED;

    case OperationState::AwaitingCounts:
        if (in == OperationInput::CountsArrived) Enter(OperationState::Ready, STATUS_CODE_READY);
        return OPERATION_ACCEPTED;

    case OperationState::FetchingRecords:
        if (in == OperationInput::RecordArrived) Enter(OperationState::Ready, STATUS_CODE_READY);
        return OPERATION_ACCEPTED;

    case OperationState::InfoPending:
        if (in == OperationInput::InfoEnd) Enter(OperationState::Ready, STATUS_CODE_READY);
        return OPERATION_ACCEPTED;

    case OperationState::EventPending:
        if (in == OperationInput::EventEnd) Enter(OperationState::Ready, STATUS_CODE_READY);
        return OPERATION_ACCEPTED;

    case OperationState::Failed:
        if (in == OperationInput::ErrorEnd) {
            Enter(OperationState::Failed, STATUS_CODE_FAILED);
            return OPERATION_ACCEPTED;
        }
        return OPERATION_REFUSED;
    }
    return OPERATION_ACCEPTED;
}
