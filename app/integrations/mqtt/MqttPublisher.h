#pragma once
// Publishes the line and its calls to an MQTT broker, with P = TopicPrefix:
//
//   P/status     retained, QoS 1  "online" once connected; "offline" as the
//                                 will and when a connection ends cleanly
//   P/line       retained, QoS 1  "on_hook" / "off_hook": at each
//                                 PublishLine and once after connecting
//   P/call       QoS 1            the call's JSON (CallJson) at each PublishCall
//   P/last_call  retained, QoS 1  the latest P/call payload that begins a
//                                 call ("ring" or "dial", not "end"): it
//                                 changes once per call
//   homeassistant/<component>/<node>/<object>/config  retained, QoS 1, when
//                                 discovery is on (DiscoveryMessages, and
//                                 CommandDiscoveryMessages with commands on)
//   P/blocking   retained, QoS 1  "ON" / "OFF": call blocking, with commands
//                                 on, at each PublishBlocking and once after
//                                 connecting
//
// Remote commands (off by default: whoever may publish to the broker could
// then dial). With commands on, the command topics (CommandTopics) are
// subscribed with QoS 0, so that no command is ever delivered twice; each
// message that is not a retained one is read (ReadCommand) and handed to
// CommandHeard. A retained message is ignored: a command left on the broker
// must not act at every connection. With commands off no command topic is
// subscribed; the command entities' configurations and P/blocking are looked
// at after each connection and emptied where the broker keeps them, so that
// an announcement of an earlier run does not stay behind.
//
// Threads. The constructor, Apply, PublishLine, PublishCall, StateText,
// Connected and the destructor may be called from one thread or several
// (normally the user-interface thread); none of them waits for the network:
// at most they hand a message to libmosquitto or queue it. Name resolution,
// connecting, reading and writing, the back-off between attempts, the
// goodbye at a change of settings and every libmosquitto callback run on the
// publisher's own network thread.
//
// A broker that is down or goes away changes nothing for the caller: the
// publisher connects again by itself (1 s, doubling up to 30 s between
// attempts; the delay starts again at 1 s only after a connection that
// lasted a minute, so a broker that keeps closing the connection is not
// hammered). Calls that were not confirmed by the broker are kept, at most
// the latest 100, across reconnections and changes of settings, and sent in
// order once connected again, after P/status, the discovery messages and
// P/line and before P/last_call.
//
// The client id comes from the host name and the program folder (ClientId),
// so copies of the program in other folders or on other machines never take
// each other's connection. The publisher speaks MQTT 5, so that a broker can
// say that another client took the session over (the publisher then waits 5
// minutes before it tries again); a broker that refuses MQTT 5 is spoken to
// in MQTT 3.1.1.
//
// The "end" messages of calls the broker has not confirmed at destruction
// are kept in the program folder (PendingCalls) and sent at the next start
// before any new call, marked "replayed":true. Rings and dials are never
// sent again after a restart.
//
// StateText never holds the password.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/integrations/mqtt/MqttCommands.h"
#include "app/integrations/mqtt/MqttPayload.h"

namespace mqtt {

// The [MQTT] section of integrations.ini. Texts are the program's internal
// text (Windows-1252); the publisher sends them as UTF-8.
struct MqttSettings {
    bool enabled = false;
    std::string host = "localhost";
    int port = 1883;
    std::string topicPrefix = "brisa-ringlore";
    std::string username, password;  // no log-in when the user name is empty
    bool discovery = true;
    bool commands = false;  // remote commands taken from the command topics

    bool operator==(const MqttSettings&) const = default;
};

class MqttPublisher {
public:
    // Runs on the network thread after the state (Connected, StateText) has
    // changed, with no lock of the publisher held: it may call StateText and
    // Connected, and should only post to the user-interface thread, never
    // wait for it (the destructor waits for a running call to end).
    using StateChanged = std::function<void()>;
    // Runs on the network thread with each message of a command topic (the
    // command, or why it is refused), with no lock of the publisher held; it
    // should only post to the user-interface thread.
    using CommandHeard = std::function<void(const CommandReading&)>;

    // Starts connecting when the settings are enabled and usable; returns at
    // once either way. programFolder (with a trailing '/') names the client
    // id and holds the file of unconfirmed "end" messages, which are queued
    // first; empty: no such file.
    MqttPublisher(MqttSettings settings, std::string programFolder, StateChanged stateChanged = {},
                  CommandHeard commandHeard = {});
    // When connected: publishes P/status "offline" and disconnects cleanly;
    // then keeps the unconfirmed "end" messages in the program folder.
    // Waits about 3 s at most, even when the network thread is stuck.
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Takes new settings; the same settings change nothing. The queue of
    // unconfirmed calls stays. A connection made with the old settings says
    // goodbye first: it empties the retained topics the new settings no
    // longer publish on that broker (all of them when MQTT is switched off or
    // the broker changes; the old prefix's when the prefix changes; the
    // discovery configurations when discovery is switched off), publishes
    // "offline" when P/status stays, and disconnects. A removal that could
    // not be confirmed is sent at the next connection to the same broker.
    void Apply(const MqttSettings& settings);

    void PublishLine(bool offHook);
    // Queued while MQTT is enabled, even when the settings cannot connect
    // yet; dropped while it is switched off.
    void PublishCall(const CallEvent& call);
    // Whether call blocking is on, for the "Call blocking" switch; published
    // while commands are on.
    void PublishBlocking(bool on);

    // "Connected to host:port", "Publishing to host:port fails: <why>" or
    // "Not connected: <why>", in the program's internal text.
    std::string StateText() const;
    // Connected with the current settings.
    bool Connected() const;

    // What the network thread shares with the caller's threads.
    struct Core;

private:
    // Writes the "end" messages still unconfirmed to the program folder.
    void KeepUnconfirmedEnds();

    // Shared with the network thread, which may outlive this object when it
    // is stuck (in a name look-up, say) at destruction.
    std::shared_ptr<Core> core_;
    std::thread thread_;
};

}  // namespace mqtt
