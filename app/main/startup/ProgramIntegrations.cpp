/*
 * Connects the call integrations and the address-book keeper to the program data, and passes their
 * state texts to one OnState listener. The constructor wires the state callbacks, prints
 * integrations.ini's problems, serves the call log and applies the settings once. Apply pushes the
 * current integrations to the calls side, the country to the data, and the contact settings to the
 * keeper. The destructor drops the listener before destroying the two parts.
 */
#include "app/main/startup/ProgramIntegrations.h"

#include <cstdio>
#include <utility>

#include "app/contacts/AddressBookKeeper.h"
#include "app/main/startup/CallIntegrations.h"
#include "app/main/startup/NamingSettings.h"
#include "app/main/startup/ProgramData.h"

ProgramIntegrations::ProgramIntegrations(ProgramData& data)
    : data_(data), calls_(std::make_unique<CallIntegrations>(data.ProgramFolder())) {
    // Show passes text on only once OnState gave a listener; earlier states are dropped.
    calls_->OnMqttState([this](const std::string& text) { Show(Part::Mqtt, text); });
    // The address books' index names calls from each build on.
    contacts_ = std::make_unique<AddressBookKeeper>(
        [this](std::shared_ptr<const ContactIndex> index) { data_.Names().SetContacts(std::move(index)); });
    contacts_->OnState([this](const std::string& text, bool problem) {
        // Only problem states go to standard error, but every state is shown.
        if (problem) std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str());
        Show(Part::Contacts, text);
    });
    for (const std::string& problem : data_.IntegrationsProblems())
        std::fprintf(stderr, "BrisaRinglore: %s\n", problem.c_str());
    calls_->ServeCallLog(data_.CallLog());
    Apply();
}

ProgramIntegrations::~ProgramIntegrations() {
    // Cleared first, so any state told while calls_ and contacts_ are destroyed reaches no
    // listener.
    shown_ = {};
    calls_.reset();
    contacts_.reset();
}

void ProgramIntegrations::Listen() { calls_->Listen(data_.CallEvents()); }

void ProgramIntegrations::Apply() {
    calls_->Apply(data_.Integrations());
    // The line server starts and stops at once: its state follows the change.
    Show(Part::LineServer, calls_->LineServerStateText());
    data_.ApplyNumbers();
    // The address books get the same NumbersOf country that ApplyNumbers has just given the names.
    contacts_->Apply(ContactsOf(data_.Integrations()), NumbersOf(data_.Integrations()));
}

void ProgramIntegrations::TakeCommands(RemoteCommandHooks hooks) { calls_->TakeCommands(std::move(hooks)); }

void ProgramIntegrations::NotifyNote(const std::string& text) { calls_->NotifyNote(text); }

std::string ProgramIntegrations::StateText(Part part) const {
    switch (part) {
        case Part::Mqtt:
            return calls_->MqttStateText();
        case Part::Contacts:
            return contacts_->StateText();
        case Part::LineServer:
            return calls_->LineServerStateText();
    }
    // Only reached for a value outside the enum.
    return {};
}

void ProgramIntegrations::Show(Part part, const std::string& text) const {
    if (shown_) shown_(part, text);
}
