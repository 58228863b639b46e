#pragma once
// What the program adds to its calls for the run, without a window: the
// notifications, MQTT and the line server as listeners of the call events,
// and the user's address books naming calls. They follow integrations.ini at
// start and after each change (Apply); whoever shows their state is told
// through OnState, on this object's thread.
#include <functional>
#include <memory>
#include <string>

#include "app/main/calls/CallEventPublisher.h"
#include "app/main/startup/MqttCommandRunner.h"

class AddressBookKeeper;
class CallIntegrations;
class ProgramData;

class ProgramIntegrations {
public:
    enum class Part { Mqtt, Contacts, LineServer };

    // Tells integrations.ini's unusable values on standard error, then
    // applies the file as it is. `data` is loaded and outlives this object.
    explicit ProgramIntegrations(ProgramData& data);
    ~ProgramIntegrations();
    ProgramIntegrations(const ProgramIntegrations&) = delete;
    ProgramIntegrations& operator=(const ProgramIntegrations&) = delete;

    // Adds the notifications, MQTT and the line server as listeners of the
    // data's call events (removed again at this object's end).
    void Listen();

    // integrations.ini's values as the data holds them now.
    void Apply();

    // How MQTT's remote commands are carried out ([MQTT] Commands).
    void TakeCommands(RemoteCommandHooks hooks);

    // A line of news that is no call (calls the unit kept), as a
    // notification when they are switched on.
    void NotifyNote(const std::string& text);

    std::string StateText(Part part) const;
    // Called whenever a part's state changed, with its text. An address
    // books' problem also goes to standard error, once each time it is told.
    void OnState(std::function<void(Part, const std::string&)> shown) { shown_ = std::move(shown); }

private:
    void Show(Part part, const std::string& text) const;

    ProgramData& data_;
    std::function<void(Part, const std::string&)> shown_;
    std::unique_ptr<CallIntegrations> calls_;
    std::unique_ptr<AddressBookKeeper> contacts_;
};
