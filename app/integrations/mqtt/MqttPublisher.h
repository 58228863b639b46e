#pragma once
// Publishes the line and its calls to an MQTT broker, with P = TopicPrefix:
//
//   P/status     retained, QoS 1  "online" once connected; "offline" as the
//                                 will and at a clean destruction
//   P/line       retained, QoS 1  "on_hook" / "off_hook": at each
//                                 PublishLine and once after connecting
//   P/call       QoS 1            the call's JSON (CallJson) at each PublishCall
//   P/last_call  retained, QoS 1  the latest P/call payload that begins a
//                                 call ("ring" or "dial", not "end"): it
//                                 changes once per call
//   homeassistant/<component>/<node>/<object>/config  retained, QoS 1, when
//                                 discovery is on (DiscoveryMessages)
//
// Threads. The constructor, PublishLine, PublishCall, StateText, Connected
// and the destructor may be called from one thread or several (normally the
// user-interface thread); none of them waits for the network: at most they
// hand a message to libmosquitto or queue it. Name resolution, connecting,
// reading and writing, the back-off between attempts and every libmosquitto
// callback run on the publisher's own network thread.
//
// A broker that is down or goes away changes nothing for the caller: the
// publisher connects again by itself (1 s, doubling up to 30 s between
// attempts). Calls that were not confirmed by the broker are kept, at most
// the latest 100, and sent in order once connected again, after
// P/status, the discovery messages and P/line and before P/last_call.
//
// StateText never holds the password.

#include <functional>
#include <memory>
#include <string>
#include <thread>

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

    bool operator==(const MqttSettings&) const = default;
};

class MqttPublisher {
public:
    // Runs on the network thread after the state (Connected, StateText) has
    // changed, with no lock of the publisher held: it may call StateText and
    // Connected, and should only post to the user-interface thread, never
    // wait for it (the destructor waits for a running call to end).
    using StateChanged = std::function<void()>;

    // Starts connecting when the settings are enabled and usable; returns at
    // once either way.
    explicit MqttPublisher(MqttSettings settings, StateChanged stateChanged = {});
    // When connected: publishes P/status "offline" and disconnects cleanly.
    // Waits about 3 s at most in all, even when the network thread is stuck.
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    void PublishLine(bool offHook);
    void PublishCall(const CallEvent& call);

    // "Connected to host:port" or "Not connected: <why>", in the program's
    // internal text.
    std::string StateText() const;
    bool Connected() const;

    // What the network thread shares with the caller's threads.
    struct Core;

private:
    // Shared with the network thread, which may outlive this object when it
    // is stuck (in a name look-up, say) at destruction.
    std::shared_ptr<Core> core_;
    std::thread thread_;
};

}  // namespace mqtt
