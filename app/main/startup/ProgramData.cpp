/*
 * Holds the program's data for the run. The constructor reads integrations.ini once, keeping its
 * settings and problems, and gives the block lists the national form of the file's country. It
 * then subscribes line use to the call events before any other listener. Load creates the stores
 * and the caller names once each, and ApplyNumbers passes the current country to both names and
 * lists. As CallRecordKeeping, it lets the call handler rebuild the page at the clock's time and
 * save calls.log. That needs StartCallHandling to have set the clock first.
 */
#include "app/main/startup/ProgramData.h"

#include <cstdio>
#include <span>
#include <utility>

#include "app/blocking/NationalFormForLists.h"
#include "app/files/UserError.h"
#include "app/main/startup/NamingSettings.h"
#include "app/web/CallLogPage.h"

namespace {

// The lists' rules written with a country code, for the configured country.
ToNationalForm ListsNationalForm(const NumberSettings& numbers) {
    // The lists' national form depends only on the configured country.
    return NationalFormForLists(NumberForms(numbers.country));
}

}  // namespace

// integrationsFile_ and blocking_ use programFolder_, which is declared before them and so already
// holds the moved folder.
ProgramData::ProgramData(std::string programFolder, WorkArea workArea, PageServer::Options serverOptions)
    : programFolder_(std::move(programFolder)),
      workArea_(workArea),
      page_(std::move(serverOptions)),
      integrationsFile_(programFolder_ + kIntegrationsFileName),
      blocking_(programFolder_, {}, [](const std::string& report) {
          // The block lists' reports go to standard error with the program's name.
          std::fprintf(stderr, "BrisaRinglore: %s\n", report.c_str());
      }) {
    IntegrationsReading reading = integrationsFile_.ReadWithProblems();
    integrations_ = std::move(reading.settings);
    integrationsProblems_ = std::move(reading.problems);
    // Set here as well as in ApplyNumbers, because blocking_ exists from construction while the
    // names wait for Load.
    blocking_.SetToNationalForm(ListsNationalForm(NumbersOf(integrations_)));
    // First, so every later listener finds the line's state already
    // following the event it hears.
    callEvents_.Add("line use", [this](const CallEvent& event) { lineUse_.Heard(event); });
}

void ProgramData::Load() {
    // Each optional is filled only while empty, so a second Load keeps the tables already read.
    if (!callLog_) callLog_.emplace(programFolder_);
    if (!phoneBook_) phoneBook_.emplace(programFolder_, workArea_);
    if (!names_) {
        names_.emplace(phoneBook_->Table());
        // The first ApplyNumbers with names present, giving them the country read at construction.
        ApplyNumbers();
    }
}

void ProgramData::ApplyNumbers() {
    // Before Load there are no names, and only the lists take the country.
    if (names_) names_->SetNumbers(NumbersOf(integrations_));
    blocking_.SetToNationalForm(ListsNationalForm(NumbersOf(integrations_)));
}

BlockingSettings ProgramData::BlockingSwitches() const {
    return BlockingSettings{integrations_.BlockingEnabled, integrations_.BlockingWithheld,
                            integrations_.BlockingUnavailable};
}

std::optional<std::string> ProgramData::RebuildPage(const std::string& updateTime) {
    CallLogPageContent content;
    // Row 0 of the grid is its title row.
    if (!liveGrid_.Rows().empty()) content.rows = std::span(liveGrid_.Rows()).subspan(1);
    content.refreshScript = settings_.HttpRefreshEnabled;
    content.refreshMinutes = settings_.HttpRefreshTime;
    content.updateTime = updateTime;
    return page_.RebuildFrom(content, settings_.HttpEnabled);
}

CallHandler& ProgramData::StartCallHandling(LineSide& lineSide, CallClock& clock, CallHandlerEffects& effects,
                                            CallHandler::NetworkNameSource networkName) {
    clock_ = &clock;
    // The cast to the private base lets the handler call back into RebuildPage and SaveCallLog.
    handler_.emplace(settings_, liveGrid_, CallLog().Table(), Names(), static_cast<CallRecordKeeping&>(*this),
                     lineSide, clock, effects, callEvents_, std::move(networkName), screen_);
    return *handler_;
}

void ProgramData::RebuildPage() {
    // clock_ is set only by StartCallHandling, which must come first. The listener runs even when
    // the rebuild failed, before the failure is thrown as a UserError.
    const std::optional<std::string> failure = RebuildPage(clock_->Now().time);
    if (pageRebuilt_) pageRebuilt_();
    if (failure) throw UserError(*failure);
}

void ProgramData::SaveCallLog(std::vector<std::string>& notices) {
    // Only a notice returned by Save is appended; a quiet save adds nothing.
    if (std::optional<std::string> notice = CallLog().Save()) notices.push_back(std::move(*notice));
}
