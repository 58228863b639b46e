#pragma once
// The program's additions as listeners of the call events: a desktop
// notification at each ring (a quiet one at each refused call), the line and the calls on MQTT, and the calls
// on the caller-ID line server. They follow
// integrations.ini through Apply. No window: whoever shows the MQTT state
// is told through OnMqttState.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/integrations/IntegrationSettings.h"
#include "app/main/calls/CallEvent.h"
#include "app/main/calls/CallEventPublisher.h"
#include "app/main/startup/MqttCommandRunner.h"

class CallLineServer;
class CallLogStore;
class DesktopNotifier;
namespace mqtt {
class MqttPublisher;
}

class CallIntegrations : public QObject {
public:
    // `programFolder` (with a trailing '/') keeps MQTT's unconfirmed ends.
    // The notifier uses the session bus.
    explicit CallIntegrations(std::string programFolder, QObject* parent = nullptr);
    ~CallIntegrations() override;

    // Where the line server's clients get their first calls from; before
    // the first Apply. Must outlive this object.
    void ServeCallLog(const CallLogStore& callLog);

    // Adds the notifications, MQTT and the line server as listeners of `publisher`, which
    // must outlive this object (they are removed again at its end).
    void Listen(CallEventPublisher& publisher);

    // Notifications switched on or off; MQTT made once it is first switched
    // on, then kept and given every change (it keeps what the broker has not
    // confirmed, and takes away what it left there when switched off).
    void Apply(const IntegrationSettings& settings);

    // The two listeners.
    void Notify(const CallEvent& event);
    void PassToMqtt(const CallEvent& event);

    // The line server's state as the Integrations window shows it.
    std::string LineServerStateText() const;

    // A line of news that is no call (calls the unit kept), as a
    // notification when they are switched on.
    void NotifyNote(const std::string& text);

    // MQTT's state as the Integrations window shows it.
    std::string MqttStateText() const;
    // Called on this object's thread whenever MQTT's state changed, with its
    // text.
    void OnMqttState(std::function<void(const std::string&)> shown) { mqttStateShown_ = std::move(shown); }

    // How the remote commands of MQTT are carried out, when [MQTT] Commands
    // is on; each arrives on this object's thread. Without hooks they are
    // reported and dropped.
    void TakeCommands(RemoteCommandHooks hooks);

private:
    std::string programFolder_;
    DesktopNotifier* notifier_ = nullptr;
    std::unique_ptr<mqtt::MqttPublisher> mqtt_;
    std::unique_ptr<CallLineServer> lineServer_;
    bool offHook_ = false;
    std::function<void(const std::string&)> mqttStateShown_;
    std::unique_ptr<MqttCommandRunner> commands_;
    CallEventPublisher* publisher_ = nullptr;
    CallEventPublisher::ListenerId notifyId_ = 0;
    CallEventPublisher::ListenerId mqttId_ = 0;
    CallEventPublisher::ListenerId lineServerId_ = 0;
};
