#pragma once
// The caller-ID control for the run, without a window: made through the
// program folder's registration, its queue read on this thread whenever it
// has something (also while a modal window runs its own loop), its events
// handed on, connected and replaced on request, asked how it is, asked for
// the network's name and for the calls the unit kept. What the user should
// see goes out through Host. It makes the run's call blocking, which takes
// and releases the line through this control, and tells the data's LineUse
// when the unit holds the line.
#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/dialling/ProgramDialler.h"
#include "app/main/calls/CallClock.h"
#include "app/main/calls/KeptCalls.h"
#include "app/main/startup/MainFormLogic.h"
#include "app/main/startup/ProgramData.h"

class CallBlockingRun;
class QSocketNotifier;
namespace tavilib {
class TTavi;
}

class LineControl : public QObject {
public:
    struct Host {
        // Runs `step` and shows what it throws (the window's error boundary).
        std::function<void(const std::function<void()>&)> guarded;
        // Shows an exception that escaped a handler of the control.
        std::function<void(std::exception_ptr)> reportException;
        // The control's events.
        std::function<void(const std::string& number)> phoneNumber;
        std::function<void(const std::string& text)> dialledChar;
        std::function<void(std::int16_t code)> hookEvent;
        // What the program last did on its own with the unit's kept calls,
        // in a line; `added`: rows went into the call log (the user is told).
        std::function<void(const std::string& note, bool added)> keptNote;
        // A notice of the calls.log save (an unreadable old file moved aside).
        std::function<void(const std::string& text)> message;
    };

    // Makes the control; throws std::runtime_error naming what is missing.
    // `data` and `clock` outlive this object.
    LineControl(ProgramData& data, CallClock& clock, QObject* parent = nullptr);
    ~LineControl() override;

    // Hooks the control's events up to `host`.
    void Start(Host host);
    // The host is going: the control's queue is no longer read, and what
    // would have gone to the host goes to standard error or nowhere. The
    // control stays connected until Disconnect or this object's end.
    void Stop();

    tavilib::TTavi& Control() { return *control_; }
    // Dials for the user (the lists' "Dial…", remote commands) through this
    // control; the outgoing call is recorded through Host like a dial on
    // the handset.
    ProgramDialler& Dialler() { return *dialler_; }

    // Connect's result; a read of the kept calls waits for the unit's first
    // answer when integrations.ini asks for it at every connect.
    std::int16_t Connect(const std::string& portName);
    // A new control in place of this one, connected; nothing while the
    // control's events are being handled (it is never replaced under them).
    std::optional<std::int16_t> Reconnect(const std::string& portName);
    void Disconnect();

    // How the control is now; the control raises no event when it fails.
    ControlReading Reading();
    // After the check each second: a read asked for at connect starts once
    // the unit answers.
    void Checked(ControlReading reading, bool unitFound);
    // Asks the unit for the calls it kept; the control reads them while the
    // program goes on.
    void FetchKeptCalls(bool unitFound);

    // The name the network sent with the incoming call, when the user wants
    // it for callers the phone book does not name; else empty. Never throws.
    std::string NetworkName();

    // Writes the control's device reports not yet taken to standard error.
    void LogDeviceErrors();

private:
    void HookUp();
    void ReleaseBeforeTheLinkGoes();
    void KeptCallArrived(std::int16_t slot);
    void KeptCallsRead(std::int16_t result);
    void Note(const std::string& text, bool added);
    DiallerLine MakeDiallerLine();

    ProgramData& data_;
    CallClock& clock_;
    Host host_;
    std::unique_ptr<tavilib::TTavi> control_;
    QSocketNotifier* notifier_ = nullptr;
    CallBlockingRun* blocking_ = nullptr;
    // How long the link may take to send the hang-up of a held line before
    // it closes: a few of the control's tries.
    static constexpr std::chrono::milliseconds kReleaseWait{1500};
    // How deep the control's message dispatch is nested (a handler showing a
    // box dispatches further events).
    int dispatchDepth_ = 0;
    bool fetchWhenAnswered_ = false;
    bool fetching_ = false;
    std::size_t keptAdded_ = 0;               // rows the read under way has added
    std::optional<KeptCallBatch> keptBatch_;  // the read under way
    // The unit answered at the last check each second.
    bool unitFound_ = false;
    // The hang-up sent for a dial of the program's as the link goes was answered.
    bool exitHangupAnswered_ = true;
    std::unique_ptr<ProgramDialler> dialler_;
};
