#include "app/main/calls/CallHandler.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "app/main/calls/BlankRow.h"
#include "app/main/calls/CallTexts.h"
#include "app/main/calls/CallNaming.h"
#include "app/files/UserError.h"

// The texts of side effects that failed during one handler, shown once the
// handler's record is complete, and the call events it made, told before.
class CallHandler::Failures {
public:
    // Runs `step`; a UserError it throws is kept for later instead of ending
    // the handler.
    template <class Step>
    void Try(Step&& step) {
        try {
            step();
        } catch (const UserError& e) {
            texts_.emplace_back(e.what());
        }
    }

    // Where a step puts what the user should know without it being a
    // failure (an unreadable calls.log moved aside by the save).
    std::vector<std::string>& Notices() { return notices_; }

    // The events the handler made, in order; told once its steps are done.
    std::vector<CallEvent>& Events() { return events_; }

    // Hands the events to the publisher. A listener that throws is reported
    // like a failed side effect and stops neither the other events nor the
    // handler.
    void Tell(CallEventPublisher& publisher) {
        std::vector<CallEvent> events;
        events.swap(events_);
        for (const CallEvent& event : events) {
            for (std::string& text : publisher.Publish(event)) texts_.push_back(std::move(text));
        }
    }

    void Report(CallHandlerEffects& effects) {
        std::vector<std::string> texts;
        std::vector<std::string> notices;
        texts.swap(texts_);
        notices.swap(notices_);
        for (const std::string& text : notices) effects.ShowMessage(text);
        for (const std::string& text : texts) effects.ReportError(text);
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::string> notices_;
    std::vector<CallEvent> events_;
};

namespace {

constexpr const char* kIn = "IN";
constexpr const char* kBlocked = "BLK";
constexpr const char* kOut = "OUT";
constexpr const char* kChooseIncoming = "Please choose an incoming number to add";

CallEvent::NameSource NameSourceOf(std::optional<FoundCaller::Source> source) {
    if (!source) return CallEvent::NameSource::None;
    return *source == FoundCaller::Source::AddressBook ? CallEvent::NameSource::AddressBook
                                                       : CallEvent::NameSource::PhoneBook;
}

}  // namespace

CallHandler::CallHandler(TSettings& settings, LiveCallGrid& liveGrid, CallLogTable& callLog,
                         const CallerNames& names, CallRecordKeeping& records, LineSide& lineSide,
                         CallClock& clock, CallHandlerEffects& effects, CallEventPublisher& publisher,
                         NetworkNameSource networkName, CallScreen* screen)
    : settings_(settings),
      live_(liveGrid),
      log_(callLog),
      names_(names),
      records_(records),
      lineSide_(lineSide),
      clock_(clock),
      effects_(effects),
      publisher_(publisher),
      networkName_(std::move(networkName)),
      screen_(screen) {}

// Runs a handler's steps, then tells the call events they made, then reports
// the side effects that failed on the way, also when a step (the calls.log
// save) ended the handler with an error: that error is thrown last, so the
// record, the events (the pop-up among their listeners) and the reports all
// come before the window's error box.
void CallHandler::RunReportingFailures(const std::function<void(Failures&)>& steps) {
    Failures failures;
    std::exception_ptr stepError;
    try {
        steps(failures);
    } catch (...) {
        stepError = std::current_exception();
    }
    failures.Tell(publisher_);
    failures.Report(effects_);
    if (stepError) std::rethrow_exception(stepError);
}

void CallHandler::InsertLiveRow() {
    live_.InsertRowAt1();
    if (outgoingLiveRow_ != 0) ++outgoingLiveRow_;
    if (ringing_) ++ringing_->liveRow;
    for (std::size_t& row : answeredRows_) ++row;
    if (selectedRow_ && *selectedRow_ >= 1) {
        ++*selectedRow_;
        effects_.SetSelectedRowText(std::to_string(*selectedRow_));
    }
}

void CallHandler::InsertLogRow() {
    log_.InsertCallRow();
    if (outgoingLogRow_ != 0) ++outgoingLogRow_;
}

// Writes the first cells of row 1 of both grids: date, time, direction and
// then number, name and company, which are the same columns in both.
void CallHandler::WriteRow1(std::span<const std::string> cells) {
    for (std::size_t column = 0; column < cells.size(); ++column) live_.SetCell(column, 1, cells[column]);
    for (std::size_t column = 0; column < cells.size(); ++column) log_.SetCell(column, 1, cells[column]);
}

CallEvent CallHandler::MakeEvent(CallEvent::Kind kind, std::size_t liveRow) const {
    CallEvent event;
    event.kind = kind;
    event.when = clock_.Now();
    event.answered = kind == CallEvent::Kind::Ended;
    if (liveRow == 0) return event;
    const std::vector<std::string>& row = live_.Rows().at(liveRow);
    std::copy_n(row.begin(), std::min(row.size(), event.cells.size()), event.cells.begin());
    // An on hook may have timed the row while it rang unanswered: that is no
    // length of a call.
    if (kind == CallEvent::Kind::Missed) event.cells[LIVE_DURATION].clear();
    event.number = event.cells[LIVE_NUMBER];
    event.name = event.cells[LIVE_NAME];
    // The row does not say who named the caller: an incoming call's name is
    // the books' when they still give it, else the network's.
    if (event.cells[LIVE_CALL] == kIn) {
        if (event.name != kUnknownCaller) {
            const IncomingCaller named = NameIncomingCall(event.number, names_);
            event.nameSource = named.name == event.name ? NameSourceOf(named.source) : CallEvent::NameSource::Network;
        }
    } else if (!event.name.empty()) {
        event.nameSource = liveRow == addressBookOutgoingRow_ ? CallEvent::NameSource::AddressBook
                                                              : CallEvent::NameSource::PhoneBook;
    }
    return event;
}

void CallHandler::IncomingNumber(const std::string& phoneNumber) {
    std::string number = CellText(phoneNumber);
    RunReportingFailures([&](Failures& failures) {
        effects_.WakeMonitor();
        callRowOpen_ = true;
        if (number.starts_with('9')) number.erase(0, 1);
        IncomingCaller caller = NameIncomingCall(number, names_);
        auto source = caller.name == kUnknownCaller ? CallEvent::NameSource::None : NameSourceOf(caller.source);
        if (source == CallEvent::NameSource::None && networkName_) {
            if (std::string network = CellText(networkName_()); !network.empty()) {
                caller.name = std::move(network);
                source = CallEvent::NameSource::Network;
            }
        }
        // What the screen decides comes before the row. A refused call gets
        // a row of its own kind, named by its rule, and no ring: it neither
        // pops up nor sounds, and never counts as missed.
        const CallScreen::Decision decision =
            screen_ != nullptr ? screen_->Screen(number, caller.name) : CallScreen::Decision{};
        const bool blocked = decision.verdict == CallScreen::Verdict::Block;
        if (blocked) {
            caller.name = CellText(decision.label);
            caller.company.clear();
        }
        effects_.SetApplicationTitle(caller.name == kUnknownCaller ? number : caller.name);

        const CallMoment now = clock_.Now();
        const std::string cells[] = {now.date, now.time, blocked ? kBlocked : kIn, number, caller.name,
                                     caller.company};
        if (!IsBlankRow(live_.Rows().at(1))) InsertLiveRow();
        if (!log_.RowIsBlank(1)) InsertLogRow();
        WriteRow1(cells);
        if (blocked) {
            // As with any new caller ID, a call that rang before has stopped.
            if (ringing_) failures.Events().push_back(MakeEvent(CallEvent::Kind::Missed, ringing_->liveRow));
            ringing_.reset();
            failures.Events().push_back(MakeEvent(CallEvent::Kind::Blocked, 1));
            failures.Try([this] { records_.RebuildPage(); });
            records_.SaveCallLog(failures.Notices());
            return;
        }
        // A call that rang before without an off hook stopped ringing:
        // a new caller ID comes only between rings of another call.
        if (ringing_) failures.Events().push_back(MakeEvent(CallEvent::Kind::Missed, ringing_->liveRow));
        ringing_ = Ringing{1, now.steadyMilliseconds + kUnansweredMilliseconds};
        CallEvent ring = MakeEvent(CallEvent::Kind::Ring, 1);
        ring.nameSource = source;
        failures.Events().push_back(std::move(ring));

        failures.Try([this] { records_.RebuildPage(); });
        records_.SaveCallLog(failures.Notices());
    });
}

void CallHandler::DialledCharacter(const std::string& dialedChar) {
    const std::string stored = CellText(MapDialledChar(dialedChar));
    const bool opensCall = dialedNumber_.empty() && !stored.empty();
    dialedNumber_ += stored;
    if (opensCall) {
        const CallMoment now = clock_.Now();
        InsertLiveRow();
        InsertLogRow();
        outgoingLiveRow_ = 1;
        outgoingLogRow_ = 1;
        callRowOpen_ = true;
        const std::string cells[] = {now.date, now.time, kOut};
        WriteRow1(cells);
    }
    // A character that maps to nothing leaves the number as it was: nothing
    // to write or save.
    if (!stored.empty()) {
        live_.SetCell(LIVE_NUMBER, outgoingLiveRow_, dialedNumber_);
        log_.SetCell(CALL_LOG_NUMBER, outgoingLogRow_, dialedNumber_);
        RunReportingFailures([this](Failures& failures) {
            failures.Events().push_back(MakeEvent(CallEvent::Kind::DialledDigit, outgoingLiveRow_));
            records_.SaveCallLog(failures.Notices());
        });
    }
}

void CallHandler::CheckUnanswered() {
    if (!ringing_ || clock_.Now().steadyMilliseconds < ringing_->deadline) return;
    RunReportingFailures([this](Failures& failures) {
        failures.Events().push_back(MakeEvent(CallEvent::Kind::Missed, ringing_->liveRow));
        ringing_.reset();
    });
}

std::optional<std::int64_t> CallHandler::UnansweredDeadline() const {
    if (!ringing_) return std::nullopt;
    return ringing_->deadline;
}

void CallHandler::HookEvent(std::int16_t code) {
    // An off hook after the time ran out does not answer the call.
    if (code == HOOK_EVENT_OFF_HOOK) CheckUnanswered();
    if (code == HOOK_EVENT_OFF_HOOK) RunReportingFailures([this](Failures& failures) { OffHook(failures); });
    if (code == HOOK_EVENT_ON_HOOK) RunReportingFailures([this](Failures& failures) { OnHook(failures); });
}

void CallHandler::OffHook(Failures& failures) {
    if (settings_.MuteSound) failures.Try([this] { lineSide_.SetMasterMuteValue(true); });
    if (settings_.SwitchPar) lineSide_.WriteParallelData(kParallelOffHook);
    failures.Try([this] { effects_.ShowHookPicture(true); });
    effects_.SetLedBusy(true);
    offHookMilliseconds_ = clock_.Now().steadyMilliseconds;
    failures.Events().push_back(MakeEvent(CallEvent::Kind::OffHook, 0));
    // The ringing call is answered: it ends with the handset.
    if (ringing_) {
        const std::size_t row = std::exchange(ringing_, std::nullopt)->liveRow;
        answeredRows_.push_back(row);
        failures.Events().push_back(MakeEvent(CallEvent::Kind::Answered, row));
    }
}

void CallHandler::OnHook(Failures& failures) {
    failures.Try([this] { effects_.ShowHookPicture(false); });
    effects_.SetLedBusy(false);
    if (settings_.SwitchPar) lineSide_.WriteParallelData(kParallelOnHook);
    if (settings_.MuteSound) failures.Try([this] { lineSide_.SetMasterMuteValue(false); });

    // The line's state goes out before the ends it causes.
    failures.Events().push_back(MakeEvent(CallEvent::Kind::OnHook, 0));
    dialedNumber_.clear();
    const std::size_t outgoingLive = std::exchange(outgoingLiveRow_, 0);
    const std::size_t outgoingLog = std::exchange(outgoingLogRow_, 0);
    const std::vector<std::size_t> answeredRows = std::exchange(answeredRows_, {});

    bool changed = false;
    if (callRowOpen_) {
        changed = true;
        // Before any off hook there is no call to time.
        const std::int64_t now = clock_.Now().steadyMilliseconds;
        const std::string duration = DurationText(offHookMilliseconds_ ? now - *offHookMilliseconds_ : 0);
        log_.SetCell(CALL_LOG_DURATION, 1, duration);
        live_.SetCell(LIVE_DURATION, 1, duration);
        callRowOpen_ = false;
    }

    // The call being dialled is named where it is, also when a call that rang
    // in meanwhile lies above it; otherwise an outgoing row 1.
    if (outgoingLive != 0) {
        changed = NameOutgoing(outgoingLive, outgoingLog) || changed;
    } else if (live_.Cell(LIVE_CALL, 1) == kOut) {
        changed = NameOutgoing(1, 1) || changed;
    }

    // An on hook that ends no call and names nothing anew (the unit repeating
    // its status) leaves the tables as they were: nothing to rebuild or save.
    if (changed) {
        failures.Try([this] { records_.RebuildPage(); });
        // Saved here too, so that the duration and the name survive a crash.
        records_.SaveCallLog(failures.Notices());
    }
    // The calls the handset took part in end, the oldest (lowest in the
    // grid) first; an outgoing call's number is complete and named now.
    std::vector<std::size_t> ended = answeredRows;
    if (outgoingLive != 0) ended.push_back(outgoingLive);
    std::sort(ended.begin(), ended.end(), std::greater<>());
    for (const std::size_t row : ended) {
        if (row == outgoingLive) failures.Events().push_back(MakeEvent(CallEvent::Kind::Dialled, row));
        failures.Events().push_back(MakeEvent(CallEvent::Kind::Ended, row));
    }
}

bool CallHandler::NameOutgoing(std::size_t liveRow, std::size_t logRow) {
    const auto cells = [&] {
        return std::array{live_.Cell(LIVE_NUMBER, liveRow), live_.Cell(LIVE_NAME, liveRow),
                          live_.Cell(LIVE_COMPANY, liveRow), log_.Cell(CALL_LOG_NUMBER, logRow),
                          log_.Cell(CALL_LOG_NAME, logRow), log_.Cell(CALL_LOG_COMPANY, logRow)};
    };
    const auto before = cells();
    const OutgoingCaller caller = NameOutgoingCall(live_.Cell(LIVE_NUMBER, liveRow), settings_, names_);
    addressBookOutgoingRow_ = caller.source == FoundCaller::Source::AddressBook ? liveRow : 0;
    if (caller.name) {
        live_.SetCell(LIVE_NAME, liveRow, *caller.name);
        live_.SetCell(LIVE_COMPANY, liveRow, *caller.company);
        log_.SetCell(CALL_LOG_NAME, logRow, *caller.name);
        log_.SetCell(CALL_LOG_COMPANY, logRow, *caller.company);
    }
    if (caller.bracketedNumber) {
        live_.SetCell(LIVE_NUMBER, liveRow, *caller.bracketedNumber);
        log_.SetCell(CALL_LOG_NUMBER, logRow, *caller.bracketedNumber);
        log_.SetCell(CALL_LOG_NAME, logRow, live_.Cell(LIVE_NAME, liveRow));
    }
    return cells() != before;
}

void CallHandler::RowSelected(std::size_t modelRow) {
    effects_.EnableAddSelected();
    selectedRow_ = modelRow;
    effects_.SetSelectedRowText(std::to_string(modelRow));
}

void CallHandler::AddSelectedNumber() {
    const bool incoming = selectedRow_ && *selectedRow_ < live_.RowCount() && *selectedRow_ >= 1 &&
                          live_.Cell(LIVE_CALL, *selectedRow_) == kIn;
    if (!incoming) {
        effects_.ShowMessage(kChooseIncoming);
        return;
    }
    effects_.ShowAddEntry(live_.Cell(LIVE_NUMBER, *selectedRow_));
}
