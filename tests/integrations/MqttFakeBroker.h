#pragma once
// A broker that misbehaves on purpose, on a free loopback port: it speaks
// just enough MQTT to accept or refuse a connection, one connection at a
// time, for what a real mosquitto will not do on demand.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace mqtttest {

class FakeBroker {
public:
    enum class Behaviour {
        NeverConfirms,     // accepts the connection and confirms no message
        TakesSessionOver,  // accepts, then sends the MQTT 5 DISCONNECT "session taken over" (0x8E)
        ClosesAtOnce,      // accepts, then closes the connection without a word
        Only311,           // refuses MQTT 5 as an MQTT 3.1.1 broker does, accepts 3.1.1
    };

    explicit FakeBroker(Behaviour behaviour);
    ~FakeBroker();
    FakeBroker(const FakeBroker&) = delete;
    FakeBroker& operator=(const FakeBroker&) = delete;

    int Port() const { return port_; }
    // The protocol level of each CONNECT received, in order (4: MQTT 3.1.1,
    // 5: MQTT 5).
    std::vector<int> Connects() const;

private:
    void Serve();
    void Converse(int fd);
    // Reads exactly size bytes; false at the end of the connection or when
    // the broker is being destroyed.
    bool Read(int fd, unsigned char* data, std::size_t size);

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::vector<int> connects_;
    std::thread thread_;
};

}  // namespace mqtttest
