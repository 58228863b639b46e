#pragma once
// Everything the program keeps for the run, owned beside the windows and
// created before any of them: the settings, calls.log and phonebook.log with
// their tables, the live call grid, the call-list page with its server and
// the call handling. The call handler records, saves and rebuilds the page
// through it, so a call's record never depends on a window existing or being
// open; the windows are views over what it holds. No window type.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/blocking/CallBlocking.h"
#include "app/calllog/CallLogStore.h"
#include "app/integrations/IntegrationSettings.h"
#include "app/main/calls/CallEventPublisher.h"
#include "app/main/calls/CallHandler.h"
#include "app/main/calls/CallerNames.h"
#include "app/main/calls/CallRecordKeeping.h"
#include "app/main/calls/CallScreen.h"
#include "app/main/calls/LineUse.h"
#include "app/main/calls/LiveCallGrid.h"
#include "app/main/settings/Settings.h"
#include "app/phonebook/PhoneBookStore.h"
#include "app/web/PageService.h"

class ProgramData : private CallRecordKeeping {
public:
    // The data of the program in `programFolder` (with a trailing '/'); the
    // settings stay zero until the main window reads callerid.ini, the tables
    // empty until Load.
    ProgramData(std::string programFolder, WorkArea workArea, PageServer::Options serverOptions = {});

    // Loads calls.log and phonebook.log (or writes a new phonebook.log); the
    // main window does this once it knows the control can be made, before
    // it connects the control. Later calls do nothing.
    void Load();

    const std::string& ProgramFolder() const { return programFolder_; }
    TSettings& Settings() { return settings_; }
    CallLogStore& CallLog() { return *callLog_; }
    PhoneBookStore& PhoneBook() { return *phoneBook_; }
    LiveCallGrid& LiveGrid() { return liveGrid_; }
    PageService& Page() { return page_; }
    // integrations.ini: read when the data is made, written by the
    // Integrations window only.
    IntegrationsFile& IntegrationsStore() { return integrationsFile_; }
    IntegrationSettings& Integrations() { return integrations_; }
    // The sentences naming integrations.ini's values that could not be used
    // when the data was made.
    const std::vector<std::string>& IntegrationsProblems() const { return integrationsProblems_; }

    // Builds the page from the live grid, with the settings' refresh choice,
    // and hands it to the server, which is started again when the settings
    // switch it on. `updateTime` is the time of the build as the page shows
    // it. Returns a failure to show the user now, or none.
    [[nodiscard]] std::optional<std::string> RebuildPage(const std::string& updateTime);

    // Who names a call: the phone book, then the address books with the
    // country of integrations.ini. Made by Load; the country is applied
    // there and by ApplyNumbers, the address books' index by their owner.
    CallerNames& Names() { return *names_; }
    // Takes integrations.ini's [Numbers] Country as it is now (the names
    // and the lists' rules written with a country code).
    void ApplyNumbers();

    // Whether a call rings and whether the line is in use, following every
    // call event from the start; whoever holds the control tells it when the
    // unit holds the line, a dial of the program's tells it while it dials.
    LineUse& Line() { return lineUse_; }
    // The allow and block lists of the program folder; whoever keeps the
    // run going polls them about once a second.
    CallBlocking& Blocking() { return blocking_; }
    // integrations.ini's [Blocking] switches as they are now.
    BlockingSettings BlockingSwitches() const;
    // The screen the call handling asks before each incoming call's row;
    // given before StartCallHandling (none: every call rings). Must outlive
    // the call handling.
    void SetCallScreen(CallScreen* screen) { screen_ = screen; }

    // Makes the call handling over the tables once they are loaded; the
    // main window gives what only it has: the mixer and parallel port, the
    // system clock and the effects on the screen; whoever holds the control
    // gives the network's name. Made before the control is connected, so no
    // event of the control finds it missing; stopped before those go away.
    CallHandler& StartCallHandling(LineSide& lineSide, CallClock& clock, CallHandlerEffects& effects,
                                   CallHandler::NetworkNameSource networkName = {});
    void StopCallHandling() { handler_.reset(); }
    CallHandler& Calls() { return *handler_; }

    // Where the call handler hands every call event; the listeners are added
    // at start by what they feed.
    CallEventPublisher& CallEvents() { return callEvents_; }

    // Called after each page rebuild a call asked for (the remote-viewing
    // window shows the server's state).
    void OnPageRebuilt(std::function<void()> listener) { pageRebuilt_ = std::move(listener); }

private:
    // CallRecordKeeping: the page built at the clock's time, calls.log saved.
    void RebuildPage() override;
    void SaveCallLog(std::vector<std::string>& notices) override;

    std::string programFolder_;
    WorkArea workArea_;
    TSettings settings_;
    std::optional<CallLogStore> callLog_;
    std::optional<PhoneBookStore> phoneBook_;
    std::optional<CallerNames> names_;
    LiveCallGrid liveGrid_;
    PageService page_;
    IntegrationsFile integrationsFile_;
    IntegrationSettings integrations_;
    std::vector<std::string> integrationsProblems_;
    CallClock* clock_ = nullptr;
    std::function<void()> pageRebuilt_;
    CallEventPublisher callEvents_;
    LineUse lineUse_;
    CallBlocking blocking_;
    CallScreen* screen_ = nullptr;
    // Last, so it goes first: it refers to everything above.
    std::optional<CallHandler> handler_;
};
