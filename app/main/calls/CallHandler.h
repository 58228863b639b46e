#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/lineside/LineSide.h"
#include "app/main/calls/CallClock.h"
#include "app/main/calls/CallEvent.h"
#include "app/main/calls/CallEventPublisher.h"
#include "app/main/calls/CallHandlerEffects.h"
#include "app/main/calls/CallRecordKeeping.h"
#include "app/main/calls/CallScreen.h"
#include "app/main/calls/CallerNames.h"
#include "app/main/calls/LiveCallGrid.h"
#include "app/main/settings/Settings.h"
#include "platform/objectmodel/HookEvents.h"

// How long an incoming call may ring without an off hook before it counts as
// missed.
inline constexpr std::int64_t kUnansweredMilliseconds = 45'000;

// The main window's handling of the caller-ID control's events and of the
// live grid's selection, as logic over the tables: every call becomes a row
// at the top of the live grid and of the call log, named from the phone
// book, timed from the hook events and saved to calls.log. calls.log and the
// page are kept through CallRecordKeeping (the program's data); everything
// the window shows or switches goes through CallHandlerEffects and LineSide,
// so the window's slots only convert their arguments and call these methods.
//
// Once a handler's record is in (also when its save failed), it hands what
// happened to the publisher as CallEvents, before the reports: a ring at each
// incoming call; the handset's state at each hook event; at an on hook the
// end of each call the handset took part in, an outgoing call's dialled
// number first; an incoming call that rang without an off hook ends as missed
// when the next caller ID comes or once kUnansweredMilliseconds have passed,
// which CheckUnanswered finds (the handler has no timer of its own). The
// handler knows no listener: the windows, the page, MQTT and notifications
// listen to the publisher.
//
// All methods run on the user-interface thread. While a handler waits in a
// modal window (the pop-up, a message box) further events may be handled;
// every handler finishes its changes to the tables and the call state before
// it shows anything modal, so such nesting sees consistent state.
//
// Failures: a hook picture, the mixer, the page or a listener that fails is
// reported through ReportError once the handler's other steps are done; it never cancels the call's record. A calls.log save that fails
// throws UserError out of the handler (after the events and the reports),
// for the window's error boundary.
class CallHandler {
public:
    // The name the network sent with the incoming call being handled, when
    // the user wants it for callers the phone book does not name; else
    // empty. Asked before the row is written; must not throw.
    using NetworkNameSource = std::function<std::string()>;

    // `networkName` may be empty (no network names); without `screen` every
    // call rings.
    CallHandler(TSettings& settings, LiveCallGrid& liveGrid, CallLogTable& callLog, const CallerNames& names,
                CallRecordKeeping& records, LineSide& lineSide, CallClock& clock, CallHandlerEffects& effects,
                CallEventPublisher& publisher, NetworkNameSource networkName = {}, CallScreen* screen = nullptr);

    // An incoming call's number (the control's PhoneNumberChanged): wakes
    // the monitor, drops a leading "9", names the caller from the phone
    // book (or the network), asks the screen, sets the window title, puts an
    // "IN" row at the top of both grids (filling row 1 in place only when all
    // its cells are empty), rebuilds the page, saves calls.log and tells the
    // ring (the pop-up listens for it).
    void IncomingNumber(const std::string& phoneNumber);

    // A character dialled on the handset (DialedChar): the first one of a
    // number opens an "OUT" row in both grids; the number so far goes into
    // that row and calls.log is saved. A character that maps to nothing
    // changes and saves nothing.
    void DialledCharacter(const std::string& dialedChar);

    // A status event (EventChanged): 5 off hook, 27 on hook; others are
    // ignored. An on hook that ends no call and names no outgoing row anew
    // neither rebuilds the page nor saves calls.log.
    void HookEvent(std::int16_t code);

    // Ends the ringing call as missed when kUnansweredMilliseconds have
    // passed since its caller ID without an off hook; otherwise nothing.
    // The window calls it when UnansweredDeadline comes.
    void CheckUnanswered();
    // When the call that rings unanswered will count as missed, on the
    // clock's monotonic milliseconds; none while no call rings unanswered.
    std::optional<std::int64_t> UnansweredDeadline() const;

    // The user selected a cell in row `modelRow` of the live grid (the
    // LiveCallGrid row, 1 being the newest call, whatever the view's sort
    // order): enables "&Add Selected Number" and shows the row number. The
    // selection, and the number shown, follow the call when new rows go in
    // above it.
    void RowSelected(std::size_t modelRow);

    // "&Add Selected Number": offers the selected incoming call's number to
    // the add-entry dialog, or shows "Please choose an incoming number to
    // add" when the selected row is not an incoming call (or nothing was
    // selected).
    void AddSelectedNumber();

    // The call state, for the window and for tests.
    const std::string& DialedNumber() const { return dialedNumber_; }
    bool CallRowOpen() const { return callRowOpen_; }
    std::optional<std::int64_t> OffHookMoment() const { return offHookMilliseconds_; }
    std::optional<std::size_t> SelectedRow() const { return selectedRow_; }

private:
    class Failures;

    void OffHook(Failures& failures);
    void OnHook(Failures& failures);
    // Names the outgoing call in these rows; true when a cell changed.
    bool NameOutgoing(std::size_t liveRow, std::size_t logRow);
    void InsertLiveRow();
    void InsertLogRow();
    void WriteRow1(std::span<const std::string> cells);
    // The event of the call in this live row, with the row's cells as they
    // are now; row 0: a line event without a call.
    CallEvent MakeEvent(CallEvent::Kind kind, std::size_t liveRow) const;
    void RunReportingFailures(const std::function<void(Failures&)>& steps);

    TSettings& settings_;
    LiveCallGrid& live_;
    CallLogTable& log_;
    const CallerNames& names_;
    CallRecordKeeping& records_;
    LineSide& lineSide_;
    CallClock& clock_;
    CallHandlerEffects& effects_;
    CallEventPublisher& publisher_;
    NetworkNameSource networkName_;
    CallScreen* screen_;

    std::string dialedNumber_;
    bool callRowOpen_ = false;
    // On the monotonic clock; none until the first off hook.
    std::optional<std::int64_t> offHookMilliseconds_;
    // The rows of the outgoing call being dialled (0: none). A call that
    // rings in while dialling goes in above and moves them down.
    std::size_t outgoingLiveRow_ = 0;
    std::size_t outgoingLogRow_ = 0;
    // The newest incoming call that rings with no off hook since its caller
    // ID: its live row and when it counts as missed.
    struct Ringing {
        std::size_t liveRow = 0;
        std::int64_t deadline = 0;
    };
    std::optional<Ringing> ringing_;
    // The live rows of incoming calls the handset went off hook for; they end
    // at the next on hook.
    std::vector<std::size_t> answeredRows_;
    std::optional<std::size_t> selectedRow_;
    // The live row of the outgoing call last named, when an address book
    // named it (0: none): its events say so.
    std::size_t addressBookOutgoingRow_ = 0;
};
