#include "app/integrations/mqtt/MqttPublisher.h"

#include <mosquitto.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/objectmodel/Cp1252.h"

namespace mqtt {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxKeptCalls = 100;
constexpr int kKeepAliveSeconds = 30;
constexpr auto kFirstRetry = 1s;
constexpr auto kLongestRetry = 30s;
// The destructor's two waits: for the broker to confirm "offline", then for
// the network thread to end.
constexpr auto kOfflineWait = 1500ms;
constexpr auto kThreadWait = 1500ms;

// libmosquitto is set up once per process and left set up until its end.
void UseLibrary() {
    struct Library {
        Library() { mosquitto_lib_init(); }
        ~Library() { mosquitto_lib_cleanup(); }
    };
    static Library library;
}

std::string RefusalText(int code) {
    switch (code) {
        case 1: return "the broker refused the protocol version";
        case 2: return "the broker refused the client id";
        case 3: return "the broker is unavailable";
        case 4: return "the broker refused the user name or password";
        case 5: return "the broker refused the log-in (not authorised)";
        default: return std::string("the broker refused the connection (") + mosquitto_connack_string(code) + ")";
    }
}

// libmosquitto's result as a sentence fragment; errnoValue is errno as it
// was right after the call.
std::string ErrorText(int rc, int errnoValue) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errnoValue);
    std::string text = mosquitto_strerror(rc);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

struct MqttPublisher::Core {
    // Fixed once the constructor has returned.
    std::string host, username, password;  // UTF-8
    int port = 0;
    std::string hostPort;  // internal text, for StateText
    std::string clientId;
    Topics topics{""};
    std::vector<Message> discovery;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // The client of the connection attempt under way, if any.
    mosquitto* client = nullptr;
    bool connected = false;
    bool connectedThisAttempt = false;
    bool stopping = false;
    bool threadDone = false;
    std::string reason;   // why not connected (internal text)
    std::string refusal;  // the broker's refusal in this attempt
    bool offHook = false;
    // Calls the broker has not confirmed yet, oldest first; mid is the
    // message id on the current connection, 0 when not sent on it.
    struct KeptCall {
        std::string payload;
        int mid = 0;
    };
    std::deque<KeptCall> calls;
    std::string lastCall;  // empty until the first call
    int offlineMid = 0;
    bool offlineConfirmed = false;

    std::mutex notifyMutex;
    StateChanged stateChanged;

    // Hands one QoS 1 message to libmosquitto; its message id, 0 when it
    // could not be queued. With mutex held and client set.
    int Publish(const std::string& topic, const std::string& payload, bool retain) {
        int mid = 0;
        const int rc = mosquitto_publish(client, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                         payload.data(), 1, retain);
        return rc == MOSQ_ERR_SUCCESS ? mid : 0;
    }

    void Notify() {
        std::lock_guard lock(notifyMutex);
        if (stateChanged) stateChanged();
    }

    void Run();
    void Attempt();
    void OnConnect(int rc);
    void OnDisconnect();
    void OnPublish(int mid);
};

void MqttPublisher::Core::Run() {
    // Signals are for the program's main thread. A write to a socket the
    // broker closed raises SIGPIPE on this thread; blocked, it is an EPIPE.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::chrono::seconds delay = kFirstRetry;
    for (;;) {
        Attempt();
        std::unique_lock lock(mutex);
        if (connectedThisAttempt) delay = kFirstRetry;
        if (changed.wait_for(lock, delay, [this] { return stopping; })) break;
        delay = std::min(delay * 2, std::chrono::seconds(kLongestRetry));
    }
    {
        std::lock_guard lock(mutex);
        threadDone = true;
    }
    changed.notify_all();
}

void MqttPublisher::Core::Attempt() {
    mosquitto* m = mosquitto_new(clientId.c_str(), true, this);
    if (!m) {
        std::lock_guard lock(mutex);
        reason = "out of memory";
        return;
    }
    mosquitto_threaded_set(m, true);
    mosquitto_connect_callback_set(m, [](mosquitto*, void* core, int rc) { static_cast<Core*>(core)->OnConnect(rc); });
    mosquitto_disconnect_callback_set(m, [](mosquitto*, void* core, int) { static_cast<Core*>(core)->OnDisconnect(); });
    mosquitto_publish_callback_set(m, [](mosquitto*, void* core, int mid) { static_cast<Core*>(core)->OnPublish(mid); });
    static const char kOffline[] = "offline";
    mosquitto_will_set(m, topics.status.c_str(), static_cast<int>(sizeof kOffline - 1), kOffline, 1, true);
    if (!username.empty()) mosquitto_username_pw_set(m, username.c_str(), password.empty() ? nullptr : password.c_str());
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            mosquitto_destroy(m);
            return;
        }
        client = m;
        connectedThisAttempt = false;
        refusal.clear();
    }

    // Name resolution happens here, on this thread; the TCP connection is
    // completed by the loop.
    int rc = mosquitto_connect_async(m, host.c_str(), port, kKeepAliveSeconds);
    int errnoValue = errno;
    const bool started = rc == MOSQ_ERR_SUCCESS;
    while (rc == MOSQ_ERR_SUCCESS) {
        rc = mosquitto_loop(m, 500, 1);
        errnoValue = errno;
        std::lock_guard lock(mutex);
        // When stopping, a connected client runs on until the destructor's
        // disconnect has been sent.
        if (stopping && !connected) break;
    }

    {
        std::lock_guard lock(mutex);
        client = nullptr;
        connected = false;
        for (KeptCall& call : calls) call.mid = 0;
        if (!stopping) {
            if (!refusal.empty()) {
                reason = refusal;
            } else if (!started && rc == MOSQ_ERR_EAI) {
                reason = "the host name " + hostPort.substr(0, hostPort.rfind(':')) + " could not be resolved";
            } else if (connectedThisAttempt) {
                reason = "lost the connection to " + hostPort + ": " + ErrorText(rc, errnoValue);
            } else {
                reason = "cannot reach " + hostPort + ": " + ErrorText(rc, errnoValue);
            }
        }
    }
    mosquitto_destroy(m);
    Notify();
}

void MqttPublisher::Core::OnConnect(int rc) {
    {
        std::lock_guard lock(mutex);
        if (rc != 0) {
            refusal = RefusalText(rc);
            return;
        }
        connectedThisAttempt = true;
        if (stopping) {
            // The destructor saw no connection and sends no "offline"; the
            // disconnect that follows is clean, so the will would not either.
            Publish(topics.status, "offline", true);
            return;
        }
        Publish(topics.status, "online", true);
        for (const Message& message : discovery) Publish(message.topic, message.payload, true);
        Publish(topics.line, offHook ? "off_hook" : "on_hook", true);
        for (KeptCall& call : calls) call.mid = Publish(topics.call, call.payload, false);
        if (!lastCall.empty()) Publish(topics.lastCall, lastCall, true);
        connected = true;
        reason.clear();
    }
    changed.notify_all();
    Notify();
}

void MqttPublisher::Core::OnDisconnect() {
    {
        std::lock_guard lock(mutex);
        connected = false;
    }
    changed.notify_all();
}

void MqttPublisher::Core::OnPublish(int mid) {
    {
        std::lock_guard lock(mutex);
        if (mid == offlineMid) offlineConfirmed = true;
        const auto it = std::find_if(calls.begin(), calls.end(), [mid](const KeptCall& c) { return c.mid == mid; });
        if (it != calls.end()) calls.erase(it);
    }
    changed.notify_all();
}

MqttPublisher::MqttPublisher(MqttSettings settings, StateChanged stateChanged) : core_(std::make_shared<Core>()) {
    Core& core = *core_;
    core.hostPort = settings.host + ":" + std::to_string(settings.port);
    const std::string prefix = PrefixToUtf8(settings.topicPrefix);
    if (!settings.enabled) {
        core.reason = "MQTT publishing is off";
    } else if (settings.host.empty()) {
        core.reason = "no broker host is set";
    } else if (settings.port < 1 || settings.port > 65535) {
        core.reason = "the port " + std::to_string(settings.port) + " is not between 1 and 65535";
    } else if (prefix.empty()) {
        core.reason = "the topic prefix is empty or holds + or #";
    }
    if (!core.reason.empty()) return;

    core.host = automation::Cp1252ToUtf8(settings.host);
    core.port = settings.port;
    core.username = automation::Cp1252ToUtf8(settings.username);
    core.password = automation::Cp1252ToUtf8(settings.password);
    core.topics = Topics(prefix);
    core.clientId = "brisa-ringlore-" + NodeId(prefix);
    if (settings.discovery) core.discovery = DiscoveryMessages(settings.topicPrefix);
    core.reason = "connecting to " + core.hostPort;
    core.stateChanged = std::move(stateChanged);

    UseLibrary();
    thread_ = std::thread([core = core_] { core->Run(); });
}

MqttPublisher::~MqttPublisher() {
    if (!thread_.joinable()) return;
    Core& core = *core_;
    std::unique_lock lock(core.mutex);
    core.stopping = true;
    if (core.connected && core.client) {
        core.offlineMid = core.Publish(core.topics.status, "offline", true);
        core.changed.wait_for(lock, kOfflineWait, [&] { return core.offlineConfirmed || !core.connected; });
    }
    if (core.client) mosquitto_disconnect(core.client);
    core.changed.notify_all();
    const bool done = core.changed.wait_for(lock, kThreadWait, [&] { return core.threadDone; });
    lock.unlock();
    {
        std::lock_guard notifyLock(core.notifyMutex);
        core.stateChanged = nullptr;
    }
    if (done) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void MqttPublisher::PublishLine(bool offHook) {
    if (!thread_.joinable()) return;
    Core& core = *core_;
    std::lock_guard lock(core.mutex);
    core.offHook = offHook;
    if (core.connected) core.Publish(core.topics.line, offHook ? "off_hook" : "on_hook", true);
}

void MqttPublisher::PublishCall(const CallEvent& call) {
    if (!thread_.joinable()) return;
    Core& core = *core_;
    std::string payload = CallJson(call);
    // A call's first event (its ring, or its whole dialled number) names it
    // in P/last_call; its end does not, so that topic changes once per call.
    const bool newCall = call.eventType != "end";
    std::lock_guard lock(core.mutex);
    if (newCall) core.lastCall = payload;
    core.calls.push_back({std::move(payload), 0});
    if (core.calls.size() > kMaxKeptCalls) core.calls.pop_front();
    if (core.connected) {
        core.calls.back().mid = core.Publish(core.topics.call, core.calls.back().payload, false);
        if (newCall) core.Publish(core.topics.lastCall, core.lastCall, true);
    }
}

std::string MqttPublisher::StateText() const {
    std::lock_guard lock(core_->mutex);
    return core_->connected ? "Connected to " + core_->hostPort : "Not connected: " + core_->reason;
}

bool MqttPublisher::Connected() const {
    std::lock_guard lock(core_->mutex);
    return core_->connected;
}

}  // namespace mqtt
