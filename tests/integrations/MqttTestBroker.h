#pragma once
// A real mosquitto broker on a free loopback port, and a libmosquitto
// subscriber that records what the broker delivers, for the publisher's tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

struct mosquitto;

namespace mqtttest {

class TestBroker {
public:
    // Picks the port and writes the configuration; Start runs the broker.
    // With a user and password, only that log-in is accepted. The broker
    // keeps its retained messages and persistent sessions across a restart.
    TestBroker(const std::string& user = "", const std::string& password = "");
    ~TestBroker();

    // Adds a line to the configuration; before Start.
    void Configure(const std::string& line);
    // Runs the broker and waits until it accepts connections.
    void Start();
    // Ends it (SIGTERM) and waits for it.
    void Stop();
    int Port() const { return port_; }

private:
    testsupport::TempFolder folder_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

struct Received {
    std::string topic, payload;
    bool retained = false;
    bool operator==(const Received&) const = default;
};
void PrintTo(const Received& received, std::ostream* out);

class TestSubscriber {
public:
    // Subscribes with QoS 1 to the topic filters. With a client id the
    // session is persistent: it subscribes only when the broker holds no
    // session for it, and messages published while it is away are kept.
    // With a user, it logs in.
    TestSubscriber(int port, std::vector<std::string> filters, std::string clientId = "", const std::string& user = "",
                   const std::string& password = "");
    ~TestSubscriber();
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    // Waits until the broker confirmed the subscription or resumed the
    // session.
    bool WaitReady(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until a message with this topic and payload has come.
    bool WaitFor(const std::string& topic, const std::string& payload,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until everything the broker had for this subscriber when called
    // (the retained messages of the subscription, say) has arrived: one more
    // subscription's confirmation comes after them.
    bool Flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<Received> Messages() const;
    void Clear();

private:
    mosquitto* client_ = nullptr;
    std::vector<std::string> filters_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::set<int> confirmed_;  // the message ids of the subscriptions confirmed
    std::vector<Received> messages_;
};

// Polls the condition every 10 ms; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace mqtttest
