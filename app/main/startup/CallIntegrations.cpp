/*
 * Feeds each call event from the publisher to the desktop notifier, the MQTT command runner and
 * publisher, and the line server through the three listeners added by Listen, and passes
 * integration settings on to them in Apply. The MQTT publisher exists only from the first Apply
 * that enables it, and its network-thread callbacks are queued back onto this object's thread. The
 * destructor removes the listeners and deletes the MQTT publisher before the other members go.
 */
#include "app/main/startup/CallIntegrations.h"

#include <QMetaObject>
#include <cstdio>
#include <utility>

#include "app/integrations/DesktopNotifier.h"
#include "app/lineserver/CallTimeReaderQt.h"
#include "app/main/startup/CallLineServer.h"
#include "app/main/startup/MqttCallWords.h"
#include "app/integrations/mqtt/MqttPublisher.h"

// The notifier is a Qt child, deleted with this object; the first command runner gets five empty
// hooks and one that writes each line to standard error.
CallIntegrations::CallIntegrations(std::string programFolder, QObject* parent)
    : QObject(parent),
      programFolder_(std::move(programFolder)),
      notifier_(new DesktopNotifier(this)),
      lineServer_(std::make_unique<CallLineServer>(SystemCallTimeReader())),
      commands_(std::make_unique<MqttCommandRunner>(RemoteCommandHooks{
          {}, {}, {}, {}, {}, [](const std::string& line) { std::fprintf(stderr, "BrisaRinglore: %s\n", line.c_str()); }})) {}

CallIntegrations::~CallIntegrations() {
    // This runs only if Listen was called; removing the three ids stops the publisher from calling
    // into this object.
    if (publisher_ != nullptr) {
        publisher_->Remove(notifyId_);
        publisher_->Remove(mqttId_);
        publisher_->Remove(lineServerId_);
    }
    // The publisher's network thread may be posting its state to this
    // object: it is stopped while this object is still whole.
    mqtt_.reset();
}

void CallIntegrations::Listen(CallEventPublisher& publisher) {
    publisher_ = &publisher;
    // A call that cannot be passed on never stands in the way of its record.
    notifyId_ = publisher.Add("notifications", ReportedOncePerCause("The notifications", [this](const CallEvent& event) {
                                  Notify(event);
                              }));
    mqttId_ = publisher.Add("MQTT", ReportedOncePerCause("MQTT", [this](const CallEvent& event) { PassToMqtt(event); }));
    lineServerId_ = publisher.Add("line server", ReportedOncePerCause("The line server", [this](const CallEvent& event) {
                                      lineServer_->PassOn(event);
                                  }));
}

void CallIntegrations::ServeCallLog(const CallLogStore& callLog) { lineServer_->ServeCallLog(callLog); }

std::string CallIntegrations::LineServerStateText() const { return lineServer_->StateText(); }

void CallIntegrations::Apply(const IntegrationSettings& settings) {
    notifier_->SetEnabled(settings.NotifyEnabled);
    lineServer_->Apply(settings);
    mqtt::MqttSettings mqtt;
    mqtt.enabled = settings.MqttEnabled;
    mqtt.host = settings.MqttHost;
    mqtt.port = settings.MqttPort;
    mqtt.topicPrefix = settings.MqttTopicPrefix;
    mqtt.username = settings.MqttUsername;
    mqtt.password = settings.MqttPassword;
    mqtt.discovery = settings.MqttDiscovery;
    mqtt.commands = settings.MqttCommands;
    // Once made, the publisher is kept and given every change, including being switched off; while
    // MQTT has never been enabled, nothing is made.
    if (mqtt_) {
        mqtt_->Apply(mqtt);
    } else if (mqtt.enabled) {
        // The state changes and the commands arrive on the publisher's
        // network thread; they are handled on this object's thread, and
        // never once this object is gone.
        mqtt_ = std::make_unique<mqtt::MqttPublisher>(
            mqtt, programFolder_,
            [this] {
                // The call is queued so the state callback runs on this object's thread; with this
                // object as the context, Qt drops the call if the object is already deleted.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (mqttStateShown_) mqttStateShown_(MqttStateText());
                    },
                    Qt::QueuedConnection);
            },
            [this](const mqtt::CommandReading& reading) {
                QMetaObject::invokeMethod(
                    this, [this, reading] { commands_->Run(reading); }, Qt::QueuedConnection);
            });
        // A new publisher first sends the line state seen so far from call events.
        mqtt_->PublishLine(offHook_);
    }
    if (mqtt_) mqtt_->PublishBlocking(settings.BlockingEnabled);
}

void CallIntegrations::TakeCommands(RemoteCommandHooks hooks) {
    // The runner is replaced, so Heard and the queued commands use the new hooks from here on.
    commands_ = std::make_unique<MqttCommandRunner>(std::move(hooks));
}

void CallIntegrations::Notify(const CallEvent& event) {
    const auto& row = event.cells;
    // Only Ring and Blocked events notify; the cells are indexed by live grid column.
    if (event.kind == CallEvent::Kind::Ring) notifier_->NotifyCall(row[LIVE_NAME], row[LIVE_NUMBER], row[LIVE_COMPANY]);
    // A refused call's row is named by its rule.
    if (event.kind == CallEvent::Kind::Blocked) notifier_->NotifyBlocked(row[LIVE_NUMBER], row[LIVE_NAME]);
}

void CallIntegrations::PassToMqtt(const CallEvent& event) {
    // The runner hears every event, even while MQTT is switched off.
    commands_->Heard(event);
    if (const std::optional<bool> offHook = mqtt::LineStateFor(event)) {
        // The state is kept even without a publisher, so a publisher made later starts from it.
        offHook_ = *offHook;
        if (mqtt_) mqtt_->PublishLine(*offHook);
    }
    if (!mqtt_) return;
    if (std::optional<mqtt::CallEvent> call = mqtt::CallMessageFor(event)) mqtt_->PublishCall(*call);
}

void CallIntegrations::NotifyNote(const std::string& text) { notifier_->NotifyCall(text, std::string(), std::string()); }

std::string CallIntegrations::MqttStateText() const {
    return mqtt_ ? mqtt_->StateText() : std::string("MQTT is switched off");
}
