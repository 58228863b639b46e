#include "app/integrations/mqtt/MqttPublisher.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "app/files/FileIo.h"
#include "app/integrations/mqtt/ClientId.h"
#include "app/integrations/mqtt/ConnectionText.h"
#include "app/integrations/mqtt/PendingCalls.h"
#include "app/integrations/mqtt/TopicPrefix.h"
#include "platform/objectmodel/Cp1252.h"

namespace mqtt {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxKeptCalls = 100;
constexpr int kKeepAliveSeconds = 30;
// How long the network thread waits for the socket at a time, and so how
// soon it sees a change of settings or the destructor.
constexpr int kLoopMilliseconds = 100;
constexpr std::chrono::milliseconds kFirstRetry = 1s;
constexpr std::chrono::milliseconds kLongestRetry = 30s;
// A connection the broker closed sooner than this does not start the delay
// again at kFirstRetry.
constexpr auto kSteadyConnection = 60s;
constexpr std::chrono::milliseconds kTakenOverRetry = 5min;
// The goodbye's waits: for the broker to confirm it, then for the socket to
// close; the destructor's wait for the network thread covers both.
constexpr auto kGoodbyeWait = 1500ms;
constexpr auto kDisconnectWait = 500ms;
constexpr auto kThreadWait = 3s;
// Publishing errors already written to standard error, each once.
constexpr std::size_t kMaxPrintedErrors = 100;

// libmosquitto is set up once per process and left set up until its end.
void UseLibrary() {
    struct Library {
        Library() { mosquitto_lib_init(); }
        ~Library() { mosquitto_lib_cleanup(); }
    };
    static Library library;
}

// What one connection is made with, from the settings.
struct Target {
    bool enabled = false;
    std::string reason;                    // why it cannot connect; empty when it can
    std::string host, username, password;  // UTF-8
    int port = 0;
    std::string hostPort;  // internal text, for StateText; also names the broker
    Topics topics{""};
    std::vector<Message> discovery;
    bool commands = false;
    CommandTopics commandTopics{""};
    // With commands off: what an earlier run with commands on may have left
    // retained on the broker; looked at after each connection and emptied
    // where the broker holds something.
    std::set<std::string> staleCommandTopics;

    bool Usable() const { return enabled && reason.empty(); }

    // The topics this target leaves a retained message on.
    std::set<std::string> Retained() const {
        std::set<std::string> retained = {topics.status, topics.line, topics.lastCall};
        for (const Message& message : discovery) retained.insert(message.topic);
        if (commands) retained.insert(commandTopics.blockingState);
        return retained;
    }
};

Target MakeTarget(const MqttSettings& settings) {
    Target target;
    target.enabled = settings.enabled;
    target.hostPort = settings.host + ":" + std::to_string(settings.port);
    if (!settings.enabled) {
        target.reason = "MQTT publishing is off";
    } else if (settings.host.empty()) {
        target.reason = "no broker host is set";
    } else if (settings.port < 1 || settings.port > 65535) {
        target.reason = "the port " + std::to_string(settings.port) + " is not between 1 and 65535";
    } else if (const auto problem = PrefixProblem(settings.topicPrefix)) {
        target.reason = *problem;
    }
    if (!target.reason.empty()) return target;
    target.host = automation::Cp1252ToUtf8(settings.host);
    target.port = settings.port;
    target.username = automation::Cp1252ToUtf8(settings.username);
    target.password = automation::Cp1252ToUtf8(settings.password);
    target.topics = Topics(PrefixToUtf8(settings.topicPrefix));
    if (settings.discovery) target.discovery = DiscoveryMessages(settings.topicPrefix);
    target.commands = settings.commands;
    target.commandTopics = CommandTopics(PrefixToUtf8(settings.topicPrefix));
    if (settings.commands) {
        if (settings.discovery) {
            for (Message& message : CommandDiscoveryMessages(settings.topicPrefix))
                target.discovery.push_back(std::move(message));
        }
    } else {
        for (std::string& topic : CommandConfigTopics(settings.topicPrefix))
            target.staleCommandTopics.insert(std::move(topic));
        target.staleCommandTopics.insert(target.commandTopics.blockingState);
    }
    return target;
}

std::set<std::string> Without(const std::set<std::string>& all, const std::set<std::string>& kept) {
    std::set<std::string> rest;
    std::set_difference(all.begin(), all.end(), kept.begin(), kept.end(), std::inserter(rest, rest.end()));
    return rest;
}

// How a connection attempt ended, for the choice of the next delay.
struct Outcome {
    bool steady = false;           // connected for kSteadyConnection or longer
    bool takenOver = false;        // the broker gave the session to another client
    bool protocolRefused = false;  // the broker does not speak the protocol version asked
};

}  // namespace

struct MqttPublisher::Core {
    // Fixed once the constructor has returned.
    std::string clientId;
    std::string pendingPath;  // empty: the unconfirmed ends are not kept

    mutable std::mutex mutex;
    std::condition_variable changed;
    MqttSettings settings;
    Target wanted;
    unsigned generation = 0;  // counts the changes of settings
    bool stopping = false;
    bool threadDone = false;

    // The connection attempt under way, if any.
    Target active;
    unsigned activeGeneration = 0;
    mosquitto* client = nullptr;
    bool connected = false;
    bool connectedThisAttempt = false;
    Clock::time_point connectedAt;
    std::string reason;   // why not connected (internal text)
    std::string refusal;  // the broker's refusal in this attempt
    int brokerReason = 0;  // the MQTT 5 reason of the broker's DISCONNECT, 0 when none
    bool protocolRefused = false;
    bool v311 = false;  // the broker refused MQTT 5: 3.1.1 until the settings change
    int shortConnections = 0;
    std::string publishError;  // on the current connection (internal text)
    std::set<std::string> printedErrors;

    bool offHook = false;
    bool blockingOn = true;
    // Calls the broker has not confirmed yet, oldest first; mid is the
    // message id on the current connection, 0 when not sent on it.
    struct KeptCall {
        std::string payload;
        int mid = 0;
        bool end = false;  // kept in the program folder at destruction
    };
    std::deque<KeptCall> calls;
    std::string lastCall;  // empty until the first call

    // By broker (Target::hostPort): the retained topics published there and
    // not yet emptied.
    std::map<std::string, std::set<std::string>> published;
    // On the current connection: the topic of each message not yet
    // confirmed, the removals among them and the goodbye's messages.
    std::map<int, std::string> sentTopics;
    std::set<int> clearing;
    std::set<int> goodbye;

    std::mutex notifyMutex;
    StateChanged stateChanged;
    CommandHeard commandHeard;

    // The current connection was made with settings that are no longer
    // wanted, or the publisher is ending.
    bool Leaving() const { return stopping || generation != activeGeneration; }
    bool Live() const { return connected && !Leaving(); }

    // Hands one QoS 1 message to libmosquitto; its message id, 0 when it
    // could not be queued. With mutex held and client set.
    int Publish(const std::string& topic, const std::string& payload, bool retain) {
        int mid = 0;
        const int rc = mosquitto_publish(client, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                         payload.data(), 1, retain);
        if (rc != MOSQ_ERR_SUCCESS) {
            NotePublishError(topic, ErrorText(rc, errno));
            return 0;
        }
        sentTopics[mid] = topic;
        return mid;
    }

    // Shown by StateText until the next connection; written to standard
    // error once. With mutex held.
    void NotePublishError(const std::string& topic, const std::string& why) {
        publishError = automation::Utf8ToCp1252(topic).value_or(topic) + ": " + why;
        const std::string line = topic + ": " + why;
        if (printedErrors.size() >= kMaxPrintedErrors) printedErrors.clear();
        if (printedErrors.insert(line).second) {
            std::fprintf(stderr, "BrisaRinglore: MQTT: could not publish to %s\n", line.c_str());
        }
    }

    // Publishes an empty retained message to each topic, which removes what
    // the broker keeps there; the message ids. With mutex held.
    std::vector<int> Clear(const std::set<std::string>& topics) {
        std::vector<int> mids;
        for (const std::string& topic : topics) {
            if (const int mid = Publish(topic, std::string(), true)) {
                clearing.insert(mid);
                mids.push_back(mid);
            }
        }
        return mids;
    }

    void SayGoodbye();

    void Notify() {
        std::lock_guard lock(notifyMutex);
        if (stateChanged) stateChanged();
    }

    void Run();
    Outcome Attempt(const Target& target, unsigned targetGeneration);
    void OnConnect(int rc);
    void OnDisconnect(int rc);
    void OnPublish(int mid, int reasonCode);
    void OnMessage(const mosquitto_message& message);
    // Subscribes the command topics with QoS 0. With mutex held and client set.
    void SubscribeCommands();
    // Subscribes the topics an earlier announcement of the commands used, so
    // that the broker sends what it keeps there. With mutex held and client set.
    void LookForStaleCommands();
};

void MqttPublisher::Core::SayGoodbye() {
    std::set<std::string>& mine = published[active.hostPort];
    std::set<std::string> kept = mine;  // the publisher is ending: its devices stay
    if (generation != activeGeneration) {
        if (!wanted.enabled) {
            kept.clear();
        } else if (wanted.Usable()) {
            kept = wanted.hostPort == active.hostPort ? wanted.Retained() : std::set<std::string>{};
        }
        // Enabled settings that cannot connect yet are being mended: what the
        // broker holds stays until they can.
    }
    const std::set<std::string> removed = Without(mine, kept);
    for (const int mid : Clear(removed)) goodbye.insert(mid);
    if (removed.count(active.topics.status) == 0) {
        if (const int mid = Publish(active.topics.status, "offline", true)) goodbye.insert(mid);
    }
}

void MqttPublisher::Core::Run() {
    // Signals are for the program's main thread. A write to a socket the
    // broker closed raises SIGPIPE on this thread; blocked, it is an EPIPE.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::chrono::milliseconds delay = kFirstRetry;
    for (;;) {
        Target target;
        unsigned targetGeneration = 0;
        {
            std::unique_lock lock(mutex);
            if (stopping) break;
            if (!wanted.Usable()) {
                const unsigned seen = generation;
                changed.wait(lock, [&] { return stopping || generation != seen; });
                delay = kFirstRetry;
                continue;
            }
            target = wanted;
            targetGeneration = generation;
        }
        const Outcome outcome = Attempt(target, targetGeneration);

        std::unique_lock lock(mutex);
        if (stopping) break;
        if (generation != targetGeneration) {
            delay = kFirstRetry;
            continue;
        }
        std::chrono::milliseconds wait = delay;
        if (outcome.protocolRefused && !v311) {
            // An older broker: MQTT 3.1.1 at once.
            v311 = true;
            continue;
        }
        if (outcome.takenOver) {
            wait = kTakenOverRetry;
        } else if (outcome.steady) {
            delay = kFirstRetry;
            wait = delay;
        }
        if (changed.wait_for(lock, wait, [&] { return stopping || generation != targetGeneration; })) {
            if (stopping) break;
            delay = kFirstRetry;
            continue;
        }
        delay = std::min(delay * 2, kLongestRetry);
    }
    {
        std::lock_guard lock(mutex);
        threadDone = true;
    }
    changed.notify_all();
}

Outcome MqttPublisher::Core::Attempt(const Target& target, unsigned targetGeneration) {
    mosquitto* m = mosquitto_new(clientId.c_str(), true, this);
    if (!m) {
        std::lock_guard lock(mutex);
        reason = "out of memory";
        return {};
    }
    mosquitto_threaded_set(m, true);
    {
        std::lock_guard lock(mutex);
        mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, v311 ? MQTT_PROTOCOL_V311 : MQTT_PROTOCOL_V5);
    }
    mosquitto_connect_callback_set(m, [](mosquitto*, void* core, int rc) { static_cast<Core*>(core)->OnConnect(rc); });
    mosquitto_disconnect_callback_set(m,
                                      [](mosquitto*, void* core, int rc) { static_cast<Core*>(core)->OnDisconnect(rc); });
    mosquitto_publish_v5_callback_set(m, [](mosquitto*, void* core, int mid, int reasonCode, const mosquitto_property*) {
        static_cast<Core*>(core)->OnPublish(mid, reasonCode);
    });
    mosquitto_message_callback_set(m, [](mosquitto*, void* core, const mosquitto_message* message) {
        if (message != nullptr) static_cast<Core*>(core)->OnMessage(*message);
    });
    static const char kOffline[] = "offline";
    mosquitto_will_set(m, target.topics.status.c_str(), static_cast<int>(sizeof kOffline - 1), kOffline, 1, true);
    if (!target.username.empty()) {
        mosquitto_username_pw_set(m, target.username.c_str(), target.password.empty() ? nullptr : target.password.c_str());
    }
    {
        std::lock_guard lock(mutex);
        if (stopping || generation != targetGeneration) {
            mosquitto_destroy(m);
            return {};
        }
        client = m;
        active = target;
        activeGeneration = targetGeneration;
        connectedThisAttempt = false;
        refusal.clear();
        brokerReason = 0;
        protocolRefused = false;
    }

    // Name resolution happens here, on this thread; the TCP connection is
    // completed by the loop.
    int rc = mosquitto_connect_async(m, target.host.c_str(), target.port, kKeepAliveSeconds);
    int errnoValue = errno;
    const bool started = rc == MOSQ_ERR_SUCCESS;
    bool goodbyeSent = false;
    bool disconnectSent = false;
    Clock::time_point deadline;
    while (rc == MOSQ_ERR_SUCCESS) {
        rc = mosquitto_loop(m, kLoopMilliseconds, 1);
        errnoValue = errno;
        std::lock_guard lock(mutex);
        if (!Leaving()) continue;
        // A connection with settings no longer wanted says goodbye, waits a
        // while for the broker to confirm it and disconnects cleanly.
        if (!connected) break;
        const auto now = Clock::now();
        if (!goodbyeSent) {
            SayGoodbye();
            goodbyeSent = true;
            deadline = now + kGoodbyeWait;
        }
        if (!disconnectSent) {
            if (goodbye.empty() || now >= deadline) {
                mosquitto_disconnect(m);
                disconnectSent = true;
                deadline = now + kDisconnectWait;
            }
        } else if (now >= deadline) {
            break;
        }
    }

    Outcome outcome;
    {
        std::lock_guard lock(mutex);
        const bool steady = connectedThisAttempt && Clock::now() - connectedAt >= kSteadyConnection;
        outcome = {steady, brokerReason == MQTT_RC_SESSION_TAKEN_OVER, protocolRefused};
        client = nullptr;
        connected = false;
        for (KeptCall& call : calls) call.mid = 0;
        sentTopics.clear();
        clearing.clear();
        goodbye.clear();
        if (!Leaving()) {
            const std::string& hostPort = active.hostPort;
            if (!refusal.empty()) {
                reason = refusal;
            } else if (!started && rc == MOSQ_ERR_EAI) {
                reason = "the host name " + hostPort.substr(0, hostPort.rfind(':')) + " could not be resolved";
            } else if (outcome.takenOver) {
                reason = "another client connected to " + hostPort + " with the same client id (" + clientId +
                         ") and took the session over; trying again in 5 minutes";
            } else if (brokerReason != 0) {
                reason = "the broker closed the connection to " + hostPort + " (" +
                         mosquitto_reason_string(brokerReason) + ")";
            } else if (connectedThisAttempt) {
                reason = "lost the connection to " + hostPort + ": " + ErrorText(rc, errnoValue);
                shortConnections = steady ? 0 : shortConnections + 1;
                if (shortConnections >= 2) {
                    reason += "; the broker keeps closing the connection soon after it is made: another client may "
                              "be using the client id " + clientId;
                }
            } else {
                reason = "cannot reach " + hostPort + ": " + ErrorText(rc, errnoValue);
            }
        }
    }
    mosquitto_destroy(m);
    Notify();
    return outcome;
}

void MqttPublisher::Core::OnConnect(int rc) {
    {
        std::lock_guard lock(mutex);
        if (rc != 0) {
            refusal = RefusalText(rc);
            protocolRefused = rc == CONNACK_REFUSED_PROTOCOL_VERSION || rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION;
            return;
        }
        connectedThisAttempt = true;
        connected = true;
        connectedAt = Clock::now();
        publishError.clear();
        // A connection whose settings were changed meanwhile only says
        // goodbye (Attempt's loop).
        if (!Leaving()) {
            // What an earlier goodbye on this broker could not remove goes
            // first, unless these settings publish it again.
            std::set<std::string>& mine = published[active.hostPort];
            const std::set<std::string> retained = active.Retained();
            Clear(Without(mine, retained));
            mine.insert(retained.begin(), retained.end());

            Publish(active.topics.status, "online", true);
            for (const Message& message : active.discovery) Publish(message.topic, message.payload, true);
            Publish(active.topics.line, offHook ? "off_hook" : "on_hook", true);
            for (KeptCall& call : calls) call.mid = Publish(active.topics.call, call.payload, false);
            if (!lastCall.empty()) Publish(active.topics.lastCall, lastCall, true);
            if (active.commands) {
                // Subscribed before the switch's state goes out: whoever
                // sees the state can be heard.
                SubscribeCommands();
                Publish(active.commandTopics.blockingState, blockingOn ? kOnPayload : kOffPayload, true);
            } else {
                LookForStaleCommands();
            }
            reason.clear();
        }
    }
    changed.notify_all();
    Notify();
}

void MqttPublisher::Core::OnDisconnect(int rc) {
    {
        std::lock_guard lock(mutex);
        connected = false;
        // MQTT 5 reason codes of a broker's DISCONNECT that ends the
        // connection; libmosquitto's own errors are small numbers.
        if (rc >= 0x80) brokerReason = rc;
    }
    changed.notify_all();
}

void MqttPublisher::Core::OnPublish(int mid, int reasonCode) {
    {
        std::lock_guard lock(mutex);
        const auto sent = sentTopics.find(mid);
        const std::string topic = sent == sentTopics.end() ? std::string() : sent->second;
        if (sent != sentTopics.end()) sentTopics.erase(sent);
        // A refusal is an answer too: the message is not sent again.
        if (reasonCode >= 0x80) {
            NotePublishError(topic, std::string("the broker refused it (") + mosquitto_reason_string(reasonCode) + ")");
        }
        if (clearing.erase(mid) > 0) published[active.hostPort].erase(topic);
        goodbye.erase(mid);
        const auto it = std::find_if(calls.begin(), calls.end(), [mid](const KeptCall& c) { return c.mid == mid; });
        if (it != calls.end()) calls.erase(it);
    }
    changed.notify_all();
}

void MqttPublisher::Core::SubscribeCommands() {
    for (const std::string& topic : active.commandTopics.Subscribed()) {
        const int rc = mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
        if (rc != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "BrisaRinglore: MQTT: could not subscribe to %s: %s\n", topic.c_str(),
                         ErrorText(rc, errno).c_str());
        }
    }
}

void MqttPublisher::Core::LookForStaleCommands() {
    for (const std::string& topic : active.staleCommandTopics) {
        // Nothing depends on it: a failure only leaves the old entity shown.
        mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
    }
}

void MqttPublisher::Core::OnMessage(const mosquitto_message& message) {
    if (message.topic == nullptr) return;
    const std::string_view payload(static_cast<const char*>(message.payload),
                                   message.payload != nullptr && message.payloadlen > 0
                                       ? static_cast<std::size_t>(message.payloadlen)
                                       : 0);
    std::optional<CommandReading> reading;
    {
        std::lock_guard lock(mutex);
        if (!Live()) return;
        if (!active.commands) {
            // An announcement of the commands kept from an earlier run.
            if (message.retain && !payload.empty() && active.staleCommandTopics.count(message.topic) > 0) {
                Clear({message.topic});
            }
            return;
        }
        // A retained message is one left on the broker, not one sent now.
        if (message.retain) return;
        reading = ReadCommand(active.commandTopics, message.topic, payload);
    }
    if (!reading) return;
    std::lock_guard notifyLock(notifyMutex);
    if (commandHeard) commandHeard(*reading);
}

MqttPublisher::MqttPublisher(MqttSettings settings, std::string programFolder, StateChanged stateChanged,
                             CommandHeard commandHeard)
    : core_(std::make_shared<Core>()) {
    Core& core = *core_;
    core.clientId = ClientId(ThisHostName(), programFolder);
    if (!programFolder.empty()) {
        const std::string path = PendingCallsPath(programFolder);
        try {
            RemoveStrayTemporaryFiles(path);
            for (const std::string& payload : LoadPendingCalls(path)) {
                core.calls.push_back({MarkReplayed(payload), 0, true});
            }
            while (core.calls.size() > kMaxKeptCalls) core.calls.pop_front();
            core.pendingPath = path;
        } catch (const std::exception& e) {
            // The file stays as it is for the next start.
            std::fprintf(stderr, "BrisaRinglore: MQTT: the call ends kept at the last exit cannot be read: %s\n",
                         e.what());
        }
    }
    core.settings = settings;
    core.wanted = MakeTarget(settings);
    core.reason = "connecting to " + core.wanted.hostPort;
    core.stateChanged = std::move(stateChanged);
    core.commandHeard = std::move(commandHeard);

    UseLibrary();
    thread_ = std::thread([core = core_] { core->Run(); });
}

MqttPublisher::~MqttPublisher() {
    Core& core = *core_;
    std::unique_lock lock(core.mutex);
    core.stopping = true;
    core.changed.notify_all();
    const bool done = core.changed.wait_for(lock, kThreadWait, [&] { return core.threadDone; });
    lock.unlock();
    {
        std::lock_guard notifyLock(core.notifyMutex);
        core.stateChanged = nullptr;
        core.commandHeard = nullptr;
    }
    if (done) {
        thread_.join();
    } else {
        thread_.detach();
    }
    KeepUnconfirmedEnds();
}

void MqttPublisher::KeepUnconfirmedEnds() {
    Core& core = *core_;
    std::vector<std::string> ends;
    {
        std::lock_guard lock(core.mutex);
        for (const Core::KeptCall& call : core.calls) {
            if (call.end) ends.push_back(MarkReplayed(call.payload));
        }
    }
    if (core.pendingPath.empty()) return;
    try {
        SavePendingCalls(core.pendingPath, ends);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BrisaRinglore: MQTT: the call ends the broker did not confirm cannot be kept: %s\n",
                     e.what());
    }
}

void MqttPublisher::Apply(const MqttSettings& settings) {
    Target target = MakeTarget(settings);
    Core& core = *core_;
    {
        std::lock_guard lock(core.mutex);
        if (settings == core.settings) return;
        core.settings = settings;
        core.wanted = std::move(target);
        ++core.generation;
        core.v311 = false;
        core.shortConnections = 0;
        core.reason = "connecting to " + core.wanted.hostPort;
    }
    core.changed.notify_all();
}

void MqttPublisher::PublishLine(bool offHook) {
    Core& core = *core_;
    std::lock_guard lock(core.mutex);
    core.offHook = offHook;
    if (core.Live()) core.Publish(core.active.topics.line, offHook ? "off_hook" : "on_hook", true);
}

void MqttPublisher::PublishCall(const CallEvent& call) {
    Core& core = *core_;
    std::string payload = CallJson(call);
    // A call's first event (its ring, or its whole dialled number) names it
    // in P/last_call; its end does not, so that topic changes once per call.
    const bool newCall = call.eventType != "end";
    std::lock_guard lock(core.mutex);
    if (!core.wanted.enabled) return;
    if (newCall) core.lastCall = payload;
    core.calls.push_back({std::move(payload), 0, !newCall});
    if (core.calls.size() > kMaxKeptCalls) core.calls.pop_front();
    if (core.Live()) {
        core.calls.back().mid = core.Publish(core.active.topics.call, core.calls.back().payload, false);
        if (newCall) core.Publish(core.active.topics.lastCall, core.lastCall, true);
    }
}

void MqttPublisher::PublishBlocking(bool on) {
    Core& core = *core_;
    std::lock_guard lock(core.mutex);
    if (core.blockingOn == on) return;
    core.blockingOn = on;
    if (core.Live() && core.active.commands) {
        core.Publish(core.active.commandTopics.blockingState, on ? kOnPayload : kOffPayload, true);
    }
}

std::string MqttPublisher::StateText() const {
    const Core& core = *core_;
    std::lock_guard lock(core.mutex);
    if (!core.wanted.Usable()) return "Not connected: " + core.wanted.reason;
    if (core.Live()) {
        if (core.publishError.empty()) return "Connected to " + core.active.hostPort;
        return "Publishing to " + core.active.hostPort + " fails: " + core.publishError;
    }
    return "Not connected: " + core.reason;
}

bool MqttPublisher::Connected() const {
    std::lock_guard lock(core_->mutex);
    return core_->Live();
}

}  // namespace mqtt
