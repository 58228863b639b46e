#pragma once
// The parts of the running program that are no window: the clock, the
// caller-ID control with its dialler and call blocking (LineControl), and
// the additions (ProgramIntegrations). Made after the program's data and
// before the main window, and ended after the window: the window only shows
// what they do and asks them for what the user wants.
#include <functional>
#include <memory>
#include <string>

#include "app/main/calls/CallClockQt.h"
#include "app/main/calls/CallHandler.h"
#include "app/main/startup/LineControl.h"
#include "app/main/startup/ProgramIntegrations.h"

class ProgramData;
class ProgramDialler;

class ProgramParts {
public:
    // What a window shows of these parts; each may be left empty.
    struct Shown {
        // integrations.ini's values were applied (at a change in the window
        // or through a remote command).
        std::function<void()> integrationsApplied;
        // A remote command changed integrations.ini's values, after they
        // were applied.
        std::function<void()> integrationsChangedOutside;
        // A state of the additions changed.
        std::function<void(ProgramIntegrations::Part, const std::string&)> integrationState;
    };

    // Makes the control (throws std::runtime_error naming what is missing),
    // reads the data's files, then starts the additions. `data` outlives
    // this object.
    explicit ProgramParts(ProgramData& data);
    ~ProgramParts();
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    CallClock& Clock() { return clock_; }
    LineControl& Line() { return *line_; }
    ProgramDialler& Dialler() { return line_->Dialler(); }
    ProgramIntegrations& Integrations() { return *integrations_; }

    // The data's call handling, asking the control for the network's name.
    void StartCallHandling(LineSide& lineSide, CallHandlerEffects& effects);
    // The additions as listeners of the call events, and MQTT's remote
    // commands carried out on the control and the data.
    void ListenToCalls();
    // Hooks the control's events up to `host`; a kept call added to the call
    // log is also a notification.
    void StartLine(LineControl::Host host);

    // integrations.ini's values as the data holds them now.
    void ApplyIntegrations();

    // Who shows these parts; Show({}) before it goes.
    void Show(Shown shown);
    // The window that showed the control's events is going: they are no
    // longer read, and nothing is shown any more.
    void WindowGone();

private:
    ProgramData& data_;
    CallClockQt clock_;
    Shown shown_;
    // Declared first, ended last: it lets go of a held line before the
    // control goes.
    std::unique_ptr<LineControl> line_;
    std::unique_ptr<ProgramIntegrations> integrations_;
};
