/*
 * A scripted MQTT broker for tests that bring out client faults. One thread accepts one loopback
 * connection at a time. It reads the CONNECT header, records the protocol level, then answers as
 * the chosen behaviour says. Blocking waits use 50 ms polls that check stop_, so the destructor
 * can end the thread within a poll.
 */
#include "tests/integrations/MqttFakeBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace mqtttest {

namespace {

// Bounds how long the thread takes to notice stop_.
constexpr int kPollMilliseconds = 50;

// Failures to send are ignored. MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE.
void Send(int fd, std::initializer_list<unsigned char> bytes) {
    const std::vector<unsigned char> data(bytes);
    (void)::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
}

}  // namespace

FakeBroker::FakeBroker(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, so the kernel picks a free port. getsockname then reads
    // it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("the fake broker cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

FakeBroker::~FakeBroker() {
    // Serve and Read notice the flag within one poll, so the join returns soon after.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<int> FakeBroker::Connects() const {
    std::lock_guard lock(mutex_);
    return connects_;
}

// The next accept waits until the current conversation has ended.
void FakeBroker::Serve() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Converse(fd);
        ::close(fd);
    }
}

bool FakeBroker::Read(int fd, unsigned char* data, std::size_t size) {
    while (size > 0) {
        if (stop_) return false;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void FakeBroker::Converse(int fd) {
    // CONNECT: its type byte, the remaining length (a variable-length
    // number), the protocol name ("MQTT" with its 2-byte length) and level.
    unsigned char byte = 0;
    // 0x10 is the CONNECT packet type. Any other first byte ends the conversation.
    if (!Read(fd, &byte, 1) || byte != 0x10) return;
    std::size_t remaining = 0;
    // The remaining length takes 7 bits per byte, low bits first. The top bit says another byte
    // follows, with at most four bytes. For example, 0x8C 0x01 gives 12 + 1×128 = 140.
    for (int shift = 0; shift < 28; shift += 7) {
        if (!Read(fd, &byte, 1)) return;
        remaining |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
    }
    std::vector<unsigned char> body(remaining);
    if (remaining < 7 || !Read(fd, body.data(), remaining)) return;
    // Bytes 0-1 hold the name length and 2-5 hold "MQTT", so byte 6 is the level. That is why
    // fewer than 7 bytes are refused.
    const int level = body[6];
    {
        std::lock_guard lock(mutex_);
        // Recorded before any answer, so a refused MQTT 5 attempt is listed too.
        connects_.push_back(level);
    }
    const bool v5 = level == 5;
    if (behaviour_ == Behaviour::Only311 && v5) {
        // What a broker that knows only MQTT 3.1.1 answers: "unacceptable
        // protocol version" in a 3.1.1 CONNACK.
        Send(fd, {0x20, 0x02, 0x00, 0x01});
        return;
    }
    // CONNACK "accepted"; MQTT 5 adds an empty property list.
    if (v5) {
        Send(fd, {0x20, 0x03, 0x00, 0x00, 0x00});
    } else {
        Send(fd, {0x20, 0x02, 0x00, 0x00});
    }
    switch (behaviour_) {
        case Behaviour::ClosesAtOnce: return;
        case Behaviour::TakesSessionOver:
            ::usleep(100 * 1000);
            Send(fd, {0xE0, 0x02, 0x8E, 0x00});
            return;
        case Behaviour::NeverConfirms:
        case Behaviour::Only311: {
            // Takes in everything and answers nothing until the client goes.
            unsigned char sink[4096];
            // Waits for one byte, then drains whatever else is queued without blocking. The loop
            // ends when the client closes or the broker stops.
            while (Read(fd, sink, 1)) {
                (void)::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            }
            return;
        }
    }
}

}  // namespace mqtttest
