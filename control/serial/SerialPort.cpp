#include "control/serial/SerialPort.h"

#include <chrono>
#include <cstring>
#include <memory>

#include "control/serial/SerialPlatform.h"
#include "control/serial/SerialPortCore.h"
#include "control/serial/SerialPortTestAccess.h"

// What the owner's thread alone touches, beside the state it shares with the
// port's threads.
struct SerialPort::State {
    std::shared_ptr<SerialPortCore> core;
    char portName[20] = {};
    LineSettings settings;
    CommTimeouts timeouts;
};

namespace {

// Every PortHandler carries the tag, so in this program the check only turns
// away a missing owner; it stays because a port bound to anything else must
// stay unbound (no locks, no threads), which the serial tests rely on.
bool OwnerMayBind(const PortHandler* owner) {
    if (owner == nullptr) {
        return false;
    }
    const char* tag = owner->NameTag();
    return std::strncmp(tag, "PortHandler", 24) == 0;
}

}  // namespace

SerialPort::SerialPort(PortHandler* owner) : SerialPort(owner, PosixSerialPlatform()) {}

SerialPort::SerialPort(PortHandler* owner, SerialPlatform& platform) : state_(nullptr) {
    if (!OwnerMayBind(owner)) {
        return;  // unbound: no state, every operation refuses
    }
    state_ = new State;
    state_->core = std::make_shared<SerialPortCore>(owner, platform);
}

SerialPort::~SerialPort() {
    if (state_ == nullptr) {
        return;
    }
    SerialPortCore& core = *state_->core;
    core.ShutOwner();
    if (core.life.IsOpen()) {
        // Destroyed without ClosePort: let the threads end; the last of them
        // closes the device.
        core.RaiseStop();
    } else {
        // Closed: the threads have done their work but may still hold the
        // port's state for a moment. Wait until they have let go of it, so
        // that the state ends here on the owner's thread, not on a thread
        // that outlives the owner and what it lent the port (its platform).
        // A thread stuck in a system call is not waited for beyond a second.
        core.Departures()->WaitForAll(std::chrono::seconds(1));
    }
    delete state_;
}

int SerialPort::SetPortName(const char* name) {
    if (state_ == nullptr || name == nullptr || strnlen(name, 20) >= 20) {
        return SERIAL_BAD_PORT_NAME;
    }
    std::strcpy(state_->portName, name);
    return 0;
}

#define BR_SERIAL_SETTER(Name, Type, field) \
    void SerialPort::Name(Type value) {     \
        if (state_ != nullptr) {            \
            state_->settings.field = value; \
        }                                   \
    }

BR_SERIAL_SETTER(SetBaudRate, std::uint32_t, baudRate)
BR_SERIAL_SETTER(SetByteSize, std::uint8_t, byteSize)
BR_SERIAL_SETTER(SetParity, std::uint8_t, parity)
BR_SERIAL_SETTER(SetStopBits, std::uint8_t, stopBits)
BR_SERIAL_SETTER(SetDtrControl, std::int32_t, dtrControl)
BR_SERIAL_SETTER(SetRtsControl, std::int32_t, rtsControl)
BR_SERIAL_SETTER(SetXonChar, char, xonChar)
BR_SERIAL_SETTER(SetXoffChar, char, xoffChar)
BR_SERIAL_SETTER(SetXonLimit, std::uint16_t, xonLimit)
BR_SERIAL_SETTER(SetXoffLimit, std::uint16_t, xoffLimit)
BR_SERIAL_SETTER(SetEventChar, char, eventChar)

#undef BR_SERIAL_SETTER

void SerialPort::SetEventMask(std::uint32_t mask) {
    if (state_ != nullptr) {
        // The reader picks a changed mask up on its next pass.
        state_->core->threadSettings.SetEventMask(mask);
    }
}

void SerialPort::SetTimeouts(std::uint32_t readInterval, std::uint32_t readMultiplier,
                             std::uint32_t readConstant, std::uint32_t writeMultiplier,
                             std::uint32_t writeConstant) {
    if (state_ != nullptr) {
        state_->timeouts = CommTimeouts{readInterval, readMultiplier, readConstant, writeMultiplier, writeConstant};
    }
}

int SerialPort::OpenPort() {
    if (state_ == nullptr) {
        return SERIAL_NO_HANDLE;
    }
    return state_->core->Open(state_->portName, state_->settings, state_->timeouts);
}

int SerialPort::ApplySettings() {
    if (state_ != nullptr) {
        state_->core->ApplySettings(state_->settings, state_->timeouts);
    }
    return 0;
}

int SerialPort::ClosePort() {
    if (state_ == nullptr) {
        return SERIAL_PORT_NOT_OPEN;
    }
    return state_->core->Close();
}

namespace {

// Nothing to write, or a buffer starting with 0: nothing is queued, and
// nothing is reported.
bool NothingToQueue(const std::uint8_t* buffer, std::int32_t length) {
    return buffer == nullptr || length <= 0 || buffer[0] == 0;
}

}  // namespace

int SerialPort::QueueWrite(const std::uint8_t* buffer, std::int32_t length) {
    if (state_ == nullptr || NothingToQueue(buffer, length)) {
        return 0;
    }
    return state_->core->Queue(WRITE_REQUEST_BUFFER, buffer, length, 0);
}

int SerialPort::QueueReply(const std::uint8_t* buffer, std::int32_t length) {
    if (state_ == nullptr || NothingToQueue(buffer, length)) {
        return 0;
    }
    return state_->core->Queue(WRITE_REQUEST_BUFFER, buffer, length, 0,
                               SerialPortCore::FullQueue::DropQuietly);
}

std::int32_t SerialPort::ThreadsPending() const {
    return state_ == nullptr ? kWriterPending | kReaderPending : state_->core->life.ThreadsPending();
}

bool SerialPort::IsBound() const { return state_ != nullptr; }

bool SerialPort::IsOpen() const { return state_ != nullptr && state_->core->life.IsOpen(); }

int SerialPortTestAccess::QueueRequest(SerialPort& port, std::int32_t kind,
                                       const std::uint8_t* data, std::int32_t length,
                                       std::uint8_t byte) {
    if (port.state_ == nullptr) {
        return 0;
    }
    return port.state_->core->Queue(kind, data, length, byte);
}
