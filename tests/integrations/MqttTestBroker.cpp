/*
 * Runs a real mosquitto broker as a child process on a loopback port, and a libmosquitto client
 * that records what it receives. TestBroker picks a port with FreePort and writes mosquitto.conf
 * into its temporary folder; Configure appends to that file, Start launches the broker and polls
 * Accepts until the port takes connections, and Stop sends SIGTERM. TestSubscriber's callbacks run
 * on libmosquitto's network thread. They share ready_, confirmed_ and messages_ with the test
 * thread under mutex_ and wake waiters through changed_.
 */
#include "tests/integrations/MqttTestBroker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace mqtttest {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding port 0 on loopback makes the kernel choose an unused port, which getsockname reads back;
// the socket is then closed so that the broker can bind the same number.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// A successful TCP connect shows the broker is listening; the connection is only a probe and is
// closed at once.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void PrintTo(const Received& received, std::ostream* out) {
    *out << received.topic << (received.retained ? " (retained) " : " ") << received.payload;
}

// The condition is checked before the deadline, so a condition that is already true returns true
// even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Persistence in the test's own folder keeps retained messages and sessions across Stop and Start,
// because the folder outlives the broker process.
TestBroker::TestBroker(const std::string& user, const std::string& password) : port_(FreePort()) {
    std::string config = "listener " + std::to_string(port_) + " 127.0.0.1\n" +
                         "persistence true\npersistence_location " + folder_.Path() + "\n" + "log_dest stderr\n";
    // Running as root, the broker would otherwise switch to its own user,
    // which may not read this folder.
    if (::getuid() == 0) config += "user root\n";
    // An empty user means anonymous clients are allowed. Otherwise mosquitto_passwd -c creates a
    // password file with that single entry, and a nonzero exit throws.
    if (user.empty()) {
        config += "allow_anonymous true\n";
    } else {
        const std::string file = folder_.File("passwd");
        testsupport::ChildProcess make("/usr/bin/mosquitto_passwd", {"-b", "-c", file, user, password},
                                       folder_.File("passwd.err"));
        if (make.Wait() != 0) throw std::runtime_error("mosquitto_passwd failed");
        config += "allow_anonymous false\npassword_file " + file + "\n";
    }
    folder_.Write("mosquitto.conf", config);
}

TestBroker::~TestBroker() { Stop(); }

void TestBroker::Configure(const std::string& line) {
    // The broker reads its configuration only when it starts, so an appended line applies from the
    // next Start.
    folder_.Write("mosquitto.conf", testsupport::ReadFile(folder_.File("mosquitto.conf")) + line + "\n");
}

void TestBroker::Start() {
    process_ = std::make_unique<testsupport::ChildProcess>(
        "/usr/sbin/mosquitto", std::vector<std::string>{"-c", folder_.File("mosquitto.conf")},
        folder_.File("mosquitto.log"));
    // If the port does not accept within WaitUntil's default 10 s, this throws with the broker's
    // stderr text.
    if (!WaitUntil([this] { return Accepts(port_); })) {
        throw std::runtime_error("the broker did not start: " + process_->Stderr());
    }
}

// Returns at once when no broker runs, so the destructor after an explicit Stop does nothing more;
// the reset lets Start run again.
void TestBroker::Stop() {
    if (!process_) return;
    process_->Signal(SIGTERM);
    process_->Wait();
    process_.reset();
}

TestSubscriber::TestSubscriber(int port, std::vector<std::string> filters, std::string clientId,
                               const std::string& user, const std::string& password)
    : filters_(std::move(filters)) {
    // A function-local static runs mosquitto_lib_init once per process, even with several
    // subscribers.
    static const int library = mosquitto_lib_init();
    (void)library;
    // Without an id, the library generates one and the session is clean; with an id, clean_session
    // is false, so the broker keeps the session. this is passed as user data to every callback,
    // which is why the class cannot be copied.
    client_ = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), clientId.empty(), this);
    if (!user.empty()) mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
    mosquitto_connect_with_flags_callback_set(client_, [](mosquitto* m, void* self, int rc, int flags) {
        auto* s = static_cast<TestSubscriber*>(self);
        if (rc != 0) return;
        // Bit 0 of the CONNACK flags is session present. When it is set, the broker still holds
        // the subscriptions, so nothing is subscribed and ready_ is set here.
        const bool sessionPresent = (flags & 1) != 0;
        if (sessionPresent) {
            std::lock_guard lock(s->mutex_);
            s->ready_ = true;
            s->changed_.notify_all();
            return;
        }
        // One SUBSCRIBE for all filters, so that its SUBACK means all of them.
        std::vector<char*> names;
        for (auto& filter : s->filters_) names.push_back(filter.data());
        // Sent with QoS 1 and no message id kept; readiness comes from the subscribe callback
        // below.
        mosquitto_subscribe_multiple(m, nullptr, static_cast<int>(names.size()), names.data(), 1, 0, nullptr);
    });
    // Any SUBACK sets ready_, including the one from Flush, and its mid is kept for Flush to find.
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int mid, int, const int*) {
        auto* s = static_cast<TestSubscriber*>(self);
        std::lock_guard lock(s->mutex_);
        s->ready_ = true;
        s->confirmed_.insert(mid);
        s->changed_.notify_all();
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
        auto* s = static_cast<TestSubscriber*>(self);
        std::lock_guard lock(s->mutex_);
        // The payload is copied with its explicit length, so an empty payload, such as one that
        // clears a retained message, becomes an empty string.
        s->messages_.push_back({message->topic,
                                std::string(static_cast<const char*>(message->payload),
                                            static_cast<std::size_t>(message->payloadlen)),
                                message->retain});
        s->changed_.notify_all();
    });
    // The connect and every callback happen on the thread that mosquitto_loop_start creates;
    // WaitReady is how the test synchronises with them.
    mosquitto_connect_async(client_, "127.0.0.1", port, 60);
    mosquitto_loop_start(client_);
}

// Disconnecting first lets loop_stop without force end the network thread before destroy frees the
// client that the callbacks use.
TestSubscriber::~TestSubscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

bool TestSubscriber::WaitReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return ready_; });
}

bool TestSubscriber::WaitFor(const std::string& topic, const std::string& payload,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const Received& r) { return r.topic == topic && r.payload == payload; });
    });
}

bool TestSubscriber::Flush(std::chrono::milliseconds timeout) {
    int mid = 0;
    // The mid is known before the lock is taken. If the SUBACK arrives before the wait starts, it
    // stays in confirmed_, so the predicate still sees it.
    if (mosquitto_subscribe(client_, &mid, "brisa-ringlore-test/flush", 0) != MOSQ_ERR_SUCCESS) return false;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return confirmed_.count(mid) > 0; });
}

// Returns a copy under the lock, so the caller can iterate while the callback keeps appending.
std::vector<Received> TestSubscriber::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void TestSubscriber::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace mqtttest
