#include "app/main/startup/LineControl.h"

#include <QSocketNotifier>
#include <QTimer>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/main/startup/CallBlockingRun.h"
#include "app/numbers/NumberForms.h"
#include "app/tavilib/TTavi.h"
#include "platform/objectmodel/HookEvents.h"

LineControl::LineControl(ProgramData& data, CallClock& clock, QObject* parent)
    : QObject(parent),
      data_(data),
      clock_(clock),
      control_(std::make_unique<tavilib::TTavi>(data.ProgramFolder())) {
    // Before the call handling starts, so it is asked about every call.
    blocking_ = new CallBlockingRun(data_, {[this] { return control_->Dial("") == 0; }, [this] {
                                                (void)control_->Hangup();
                                            }},
                                    this);
    dialler_ = std::make_unique<ProgramDialler>(MakeDiallerLine());
}

LineControl::~LineControl() {
    // Before the control: a dial of the program's lets go of the line.
    dialler_->LetGo();
    // Before the control: it releases a line it still holds.
    delete blocking_;
    blocking_ = nullptr;
    delete notifier_;
    notifier_ = nullptr;
}

void LineControl::Start(Host host) {
    host_ = std::move(host);
    HookUp();
}

void LineControl::Stop() {
    delete notifier_;
    notifier_ = nullptr;
    Host quiet;
    quiet.guarded = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "BrisaRinglore: %s\n", e.what());
        } catch (...) {
            std::fputs("BrisaRinglore: an unknown error\n", stderr);
        }
    };
    quiet.reportException = [](std::exception_ptr) {};
    quiet.phoneNumber = [](const std::string&) {};
    quiet.dialledChar = [](const std::string&) {};
    quiet.hookEvent = [](std::int16_t) {};
    quiet.keptNote = [](const std::string&, bool) {};
    quiet.message = [](const std::string&) {};
    host_ = std::move(quiet);
}

void LineControl::HookUp() {
    control_->OnPhoneNumberChanged = [this](const std::string& number) { host_.phoneNumber(number); };
    control_->OnStatusChanged = [](std::int16_t) {
        // The hook state arrives as EventChanged as well; nothing to do here.
    };
    control_->OnDialedChar = [this](const std::string& text) { host_.dialledChar(text); };
    control_->OnEventChanged = [this](std::int16_t code) {
        blocking_->UnitEvent(code);
        host_.hookEvent(code);
        // After the call handling has the off hook: the handset takes over.
        dialler_->HookEvent(code);
    };
    control_->OnDialAnswered = [this](std::int16_t answer) { dialler_->DialAnswered(answer); };
    control_->OnHangupAnswered = [this](std::int16_t answer) {
        exitHangupAnswered_ = true;
        blocking_->HangupAnswered(answer);
        dialler_->HangupAnswered(answer);
    };
    control_->OnKeptCallArrived = [this](std::int16_t slot) { host_.guarded([&] { KeptCallArrived(slot); }); };
    control_->OnKeptCallsRead = [this](std::int16_t result) { host_.guarded([&] { KeptCallsRead(result); }); };
    // An exception that escapes a handler is shown and stays on this side.
    control_->OnHandlerException = [this](std::exception_ptr error) { host_.reportException(error); };

    notifier_ = new QSocketNotifier(control_->MessageFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        ++dispatchDepth_;
        host_.guarded([this] { control_->DispatchMessages(); });
        --dispatchDepth_;
        LogDeviceErrors();
    });
}

std::int16_t LineControl::Connect(const std::string& portName) {
    const std::int16_t result = control_->Connect(portName);
    fetchWhenAnswered_ = result == 0 && data_.Integrations().FetchAtStart;
    return result;
}

std::optional<std::int16_t> LineControl::Reconnect(const std::string& portName) {
    // Never while the old control's dispatch is on the stack below us.
    if (dispatchDepth_ > 0) return std::nullopt;
    auto fresh = std::make_unique<tavilib::TTavi>(data_.ProgramFolder());
    ReleaseBeforeTheLinkGoes();
    delete notifier_;
    notifier_ = nullptr;
    control_ = std::move(fresh);  // the old control disconnects as it goes
    data_.Line().SetUnitHolds(false);  // a new control holds no line
    fetching_ = false;            // a read under way ended with it
    keptAdded_ = 0;
    keptBatch_.reset();
    HookUp();
    return Connect(portName);
}

void LineControl::Disconnect() {
    ReleaseBeforeTheLinkGoes();
    (void)control_->Disconnect();
}

// A line held for a refused call, or by a dial of the program's that the
// handset never took over, is released while the link is there. The hang-up
// waits while the link reads a frame of the unit's, so the control's
// messages are handled here until the unit answers it, a short while at
// most: the line is not left held when the program ends.
void LineControl::ReleaseBeforeTheLinkGoes() {
    const bool dialHeld = dialler_->Dialling();
    if (dialHeld) {
        exitHangupAnswered_ = false;
        dialler_->LetGo();
    }
    const bool blockHeld = blocking_->ReleaseHeldLine();
    if (!dialHeld && !blockHeld) return;
    const auto deadline = std::chrono::steady_clock::now() + kReleaseWait;
    ++dispatchDepth_;
    while ((blockHeld && blocking_->ReleasePending()) || (dialHeld && !exitHangupAnswered_)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{control_->MessageFd(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) > 0) host_.guarded([this] { control_->DispatchMessages(); });
    }
    --dispatchDepth_;
}

ControlReading LineControl::Reading() {
    if (control_->MissedCalls() == kControlFailedStatus) return ControlReading::Failed;
    if (control_->IsBusy() != 0) return ControlReading::Busy;
    return ControlReading::Ready;
}

void LineControl::Checked(ControlReading reading, bool unitFound) {
    unitFound_ = unitFound;
    if (reading != ControlReading::Ready || !fetchWhenAnswered_) return;
    fetchWhenAnswered_ = false;
    FetchKeptCalls(unitFound);
}

void LineControl::FetchKeptCalls(bool unitFound) {
    if (fetching_) return;
    if (!unitFound) {
        Note("No unit to ask for its kept calls", false);
        return;
    }
    if (control_->GetMissedCalls() != 0) {
        Note("The unit did not give its kept calls", false);
        return;
    }
    fetching_ = true;
    keptAdded_ = 0;
    keptBatch_.emplace(data_.CallLog().Table());
    Note("Reading the calls the unit kept\x85", false);  // Windows-1252 ellipsis
}

void LineControl::KeptCallArrived(std::int16_t slot) {
    std::vector<::KeptCall> calls;
    calls.push_back(::KeptCall{control_->CallTime(slot), control_->PhoneNumber(slot), control_->CallName(slot)});
    // A record after the read gave up is a read of its own.
    KeptCallBatch late(data_.CallLog().Table());
    KeptCallBatch& batch = fetching_ && keptBatch_ ? *keptBatch_ : late;
    const std::size_t added = batch.Add(data_.CallLog().Table(), std::move(calls), data_.Names(),
                                        data_.Integrations().NetworkName, clock_);
    if (added == 0) return;
    CallEvent kept;
    kept.kind = CallEvent::Kind::Kept;
    kept.when = clock_.Now();
    for (const std::string& failure : data_.CallEvents().Publish(kept))
        std::fprintf(stderr, "BrisaRinglore: kept calls could not be passed on: %s\n", failure.c_str());
    if (const std::optional<std::string> notice = data_.CallLog().Save()) host_.message(*notice);
    if (fetching_) {
        keptAdded_ += added;
        return;
    }
    // A record the unit sent after its read had given up.
    Note("1 more call kept by the unit added to the call log", true);
}

void LineControl::KeptCallsRead(std::int16_t result) {
    if (!fetching_) return;
    fetching_ = false;
    keptBatch_.reset();
    const std::size_t added = std::exchange(keptAdded_, 0);
    const std::string count = added == 1 ? std::string("1 call kept by the unit added to the call log")
                                         : std::to_string(added) + " calls kept by the unit added to the call log";
    std::string note = count;
    if (result == 1) note = "The unit keeps no calls";
    if (result == 3) note = "The unit stopped answering; " + count;
    if (result != 0 && result != 1 && result != 3) note = "The unit did not give its kept calls; " + count;
    Note(note, added != 0);
}

void LineControl::Note(const std::string& text, bool added) {
    if (host_.keptNote) host_.keptNote(text, added);
}

std::string LineControl::NetworkName() {
    if (!data_.Integrations().NetworkName) return {};
    // Asked before the row is written: a control that cannot answer leaves
    // the caller unnamed, never the call unrecorded.
    try {
        return control_->CallName(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BrisaRinglore: the network's name could not be read: %s\n", e.what());
        return {};
    }
}

void LineControl::LogDeviceErrors() {
    // What the serial port and the link reported, with the system's reason,
    // goes to the program's log; the window shows only whether a unit answers.
    try {
        for (const std::string& report : control_->TakeDeviceErrors())
            std::fprintf(stderr, "BrisaRinglore: the unit's port reported: %s\n", report.c_str());
    } catch (const std::exception&) {
        // A control that cannot be asked has nothing to tell.
    }
}

DiallerLine LineControl::MakeDiallerLine() {
    DiallerLine line;
    line.connected = [this] { return unitFound_ && Reading() == ControlReading::Ready; };
    line.ringing = [this] { return data_.Line().Ringing(); };
    line.inUse = [this] { return data_.Line().InUse(); };
    line.dial = [this](const std::string& digits) { return control_->Dial(digits); };
    line.hangup = [this] { (void)control_->Hangup(); };
    line.dialling = [this](bool on) { data_.Line().SetProgramDials(on); };
    line.after = [this](std::uint32_t milliseconds, std::function<void()> action) {
        QTimer::singleShot(static_cast<int>(milliseconds), this, std::move(action));
    };
    // The unit does not report the digits it dials itself: they are
    // recorded as if dialled on the handset, and a call nobody took up ends
    // as at an on hook.
    line.dialled = [this](const std::string& digits) {
        for (const char digit : digits) host_.dialledChar(std::string(1, digit));
    };
    line.untaken = [this] { host_.hookEvent(HOOK_EVENT_ON_HOOK); };
    line.report = [this](const std::string& text) {
        std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str());
        host_.message(text);
    };
    line.national = [this](std::string_view number) {
        return NumberForms(data_.Integrations().NumbersCountry).ToNational(number);
    };
    return line;
}
