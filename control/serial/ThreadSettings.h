#pragma once
// The settings the reader and writer threads read while they run. The owner's
// thread publishes them (ApplySettings, SetEventMask); each value is read on
// its own, so each is an atomic of its own and no lock is needed.

#include <atomic>
#include <cstdint>

#include "control/serial/LineSettings.h"
#include "control/serial/SerialPort.h"

class ThreadSettings {
public:
    void Publish(const LineSettings& settings, const CommTimeouts& timeouts) {
        readInterval_ = timeouts.readInterval;
        readTotalMultiplier_ = timeouts.readTotalMultiplier;
        readTotalConstant_ = timeouts.readTotalConstant;
        writeTotalMultiplier_ = timeouts.writeTotalMultiplier;
        writeTotalConstant_ = timeouts.writeTotalConstant;
        dtrHandshake_ = settings.dtrControl == DTR_CONTROL_HANDSHAKE;
        xonLimit_ = settings.xonLimit;
        xoffLimit_ = settings.xoffLimit;
    }
    void SetEventMask(std::uint32_t mask) { eventMask_ = mask; }

    std::uint32_t ReadInterval() const { return readInterval_.load(); }
    std::uint32_t ReadTotalMultiplier() const { return readTotalMultiplier_.load(); }
    std::uint32_t ReadTotalConstant() const { return readTotalConstant_.load(); }
    std::uint32_t WriteTotalMultiplier() const { return writeTotalMultiplier_.load(); }
    std::uint32_t WriteTotalConstant() const { return writeTotalConstant_.load(); }
    std::uint32_t EventMask() const { return eventMask_.load(); }
    bool DtrHandshake() const { return dtrHandshake_.load(); }
    std::uint16_t XonLimit() const { return xonLimit_.load(); }
    std::uint16_t XoffLimit() const { return xoffLimit_.load(); }

private:
    std::atomic<std::uint32_t> readInterval_{0};
    std::atomic<std::uint32_t> readTotalMultiplier_{0};
    std::atomic<std::uint32_t> readTotalConstant_{0};
    std::atomic<std::uint32_t> writeTotalMultiplier_{0};
    std::atomic<std::uint32_t> writeTotalConstant_{0};
    std::atomic<std::uint32_t> eventMask_{0};
    std::atomic<bool> dtrHandshake_{false};
    std::atomic<std::uint16_t> xonLimit_{0};
    std::atomic<std::uint16_t> xoffLimit_{0};
};
