#pragma once
// The port's way to its owner. Any thread may report or deliver through it;
// Shut closes it, after which no call to the owner starts, and waits (bounded)
// for the calls under way. Reports reach the owner one at a time.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class PortHandler;

class OwnerGate {
public:
    explicit OwnerGate(PortHandler* owner) : owner_(owner) {}

    OwnerGate(const OwnerGate&) = delete;
    OwnerGate& operator=(const OwnerGate&) = delete;

    // The owner's OnPortError, under the report lock.
    void Report(const char* text, int osError);
    // The owner's OnPortData; no lock of the port is held meanwhile.
    void Deliver(const std::uint8_t* bytes, std::uint32_t count);
    void Shut(std::chrono::milliseconds wait);

private:
    template <typename Call>
    void CallOwner(Call call);

    std::mutex mutex_;  // owner_ and calls_
    std::condition_variable idle_;
    PortHandler* owner_;
    int calls_ = 0;

    std::mutex reportLock_;  // one report at a time
};
