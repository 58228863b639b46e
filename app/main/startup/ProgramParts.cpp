/*
 * Owns the line control and the integrations for a window's run, and connects them to the program
 * data. Construction loads the data before the integrations need its tables. StartCallHandling,
 * ListenToCalls and StartLine wire in the call handler, MQTT's command hooks and the kept-note
 * path. Show and WindowGone set and drop the window's callbacks.
 */
#include "app/main/startup/ProgramParts.h"

#include <utility>

#include "app/main/startup/ProgramCommandHooks.h"
#include "app/main/startup/ProgramData.h"

ProgramParts::ProgramParts(ProgramData& data)
    : data_(data), line_(std::make_unique<LineControl>(data, clock_)) {
    // The control can be made: the files are read now, before it connects.
    data_.Load();
    // Made after Load, because ProgramIntegrations serves the call log and sets contacts on the
    // names.
    integrations_ = std::make_unique<ProgramIntegrations>(data_);
    integrations_->OnState([this](ProgramIntegrations::Part part, const std::string& text) {
        if (shown_.integrationState) shown_.integrationState(part, text);
    });
}

ProgramParts::~ProgramParts() {
    // The window's callbacks are dropped first, so teardown tells the window nothing.
    shown_ = {};
    // The additions end before the control, which goes last.
    integrations_.reset();
    line_.reset();
}

void ProgramParts::StartCallHandling(LineSide& lineSide, CallHandlerEffects& effects) {
    // The network name is asked of the line each time the handler needs it, not taken once.
    data_.StartCallHandling(lineSide, clock_, effects, [this] { return line_->NetworkName(); });
}

void ProgramParts::ListenToCalls() {
    integrations_->Listen();
    // A SetBlocking command applies the integrations, then tells the window that the settings
    // changed outside it.
    integrations_->TakeCommands(ProgramCommandHooks(data_, *line_, [this] {
        ApplyIntegrations();
        if (shown_.integrationsChangedOutside) shown_.integrationsChangedOutside();
    }));
}

void ProgramParts::StartLine(LineControl::Host host) {
    auto shownNote = std::move(host.keptNote);
    // The host's own keptNote runs first for every note; only added notes also become
    // notifications.
    host.keptNote = [this, shownNote = std::move(shownNote)](const std::string& note, bool added) {
        if (shownNote) shownNote(note, added);
        if (added) integrations_->NotifyNote(note);
    };
    line_->Start(std::move(host));
}

void ProgramParts::ApplyIntegrations() {
    integrations_->Apply();
    if (shown_.integrationsApplied) shown_.integrationsApplied();
}

void ProgramParts::Show(Shown shown) { shown_ = std::move(shown); }

void ProgramParts::WindowGone() {
    // The callbacks are dropped before the line stops, so nothing the stop triggers reaches a
    // window that is gone.
    shown_ = {};
    line_->Stop();
}
