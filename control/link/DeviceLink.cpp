#include "control/link/DeviceLink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <ctime>
#include <new>

#include "control/link/CommandFrame.h"
#include "control/link/DeviceNotice.h"
#include "control/serial/SerialPlatform.h"
#include "control/serial/WriteRequest.h"

// The reply ring is sized for write requests of at least 16 bytes.
static_assert(sizeof(WriteRequest) >= 16);

namespace {

constexpr std::uint32_t COMMAND_TIMEOUT_MS = 5000;

// The receiver's clock: monotonic, so that a step of the wall clock never
// looks like silence on the line.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr const char* COMMAND_TIMEOUT_TEXT = "Command Timeout";

// Allocates a notice and a copy of `length` bytes plus a terminator, so that a
// receiver reading the copy as a C string stops inside it. Both are freed
// again when the owner refuses the message.
int Post(LinkOwner* owner, std::uint32_t message, std::int32_t code, const void* data,
         std::uint32_t length, std::int32_t osError = 0) {
    if (owner == nullptr) return LINK_OUT_OF_MEMORY;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(std::size_t{length} + 1));
    if (copy == nullptr) return LINK_OUT_OF_MEMORY;
    auto* notice = static_cast<DeviceNotice*>(std::malloc(sizeof(DeviceNotice)));
    if (notice == nullptr) {
        std::free(copy);
        return LINK_OUT_OF_MEMORY;
    }
    if (length > 0) std::memcpy(copy, data, length);
    copy[length] = 0;
    notice->code = code;
    notice->data = copy;
    notice->osError = osError;
    if (!owner->PostDeviceMessage(message, notice, length)) {
        std::free(copy);
        std::free(notice);
        return LINK_OUT_OF_MEMORY;
    }
    return LINK_OK;
}

}  // namespace

class CDeviceLink::Output final : public LinkOutput {
public:
    explicit Output(CDeviceLink& link) : link_(link) {}
    int PostEvent(std::int32_t code, const void* data, std::uint32_t length) override {
        return link_.PostDeviceEvent(code, data, length);
    }
    void SendReply(std::uint8_t reply) override { link_.SendReply(reply); }
    // Posted without touching the command timer, which waits for the clock's
    // data, not for an acknowledgement.
    void CommandAnswered(std::uint8_t code, CommandAnswer answer) override {
        const std::uint8_t payload[2] = {code, static_cast<std::uint8_t>(answer)};
        (void)Post(link_.owner_, WM_DEVICE_EVENT, DEVICE_EVENT_COMMAND_ANSWER, payload, sizeof payload);
    }

private:
    CDeviceLink& link_;
};

CDeviceLink::CDeviceLink(LinkOwner* owner) : CDeviceLink(owner, PosixSerialPlatform()) {}

CDeviceLink::CDeviceLink(LinkOwner* owner, SerialPlatform& platform) : owner_(owner), platform_(platform) {}

CDeviceLink::~CDeviceLink() {
    // A port still open would go on calling this object from its reader
    // thread, so it is closed before it is deleted.
    if (connected_.load()) CloseLink();
    StopCommandTimer();
    StopSilenceTimer();
    delete port_;
}

int CDeviceLink::SetComPortName(const char* name) {
    if (name == nullptr || std::strlen(name) > LINK_MAX_PORT_NAME) return LINK_TOO_LONG;
    std::strcpy(comPortName_, name);
    return LINK_OK;
}

const char* CDeviceLink::GetComPortName() const {
    return std::strlen(comPortName_) < 4 ? nullptr : comPortName_;
}

int CDeviceLink::ConfigurePort() {
    if (port_ == nullptr) return LINK_NO_PORT;
    port_->SetBaudRate(4800);
    port_->SetByteSize(8);
    port_->SetParity(0);
    port_->SetStopBits(0);
    port_->SetDtrControl(2);  // handshake
    port_->SetRtsControl(0);  // disabled
    port_->SetXonChar(0x11);
    port_->SetXoffChar(0x13);
    port_->SetXonLimit(256);
    port_->SetXoffLimit(768);
    // Received character, CTS, DSR, RLSD, break, line error, ring. The event
    // character below has no effect since the mask leaves out its event.
    port_->SetEventMask(0x1F9);
    port_->SetEventChar(10);
    port_->SetTimeouts(timeouts_.readInterval, timeouts_.readTotalMultiplier,
                       timeouts_.readTotalConstant, timeouts_.writeTotalMultiplier,
                       timeouts_.writeTotalConstant);
    return LINK_OK;
}

int CDeviceLink::OpenLink() {
    if (connected_.load()) return LINK_ALREADY_CONNECTED;

    // A port left from an earlier failed attempt is not open; replace it.
    delete port_;
    port_ = new (std::nothrow) SerialPort(this, platform_);
    if (port_ != nullptr) port_->SetPortName(GetComPortName());  // refused when there is no name

    int failure = ConfigurePort();
    if (failure == LINK_OK) {
        if (port_->OpenPort() < 0) {
            failure = LINK_OPEN_FAILED;
        } else {
            failure = port_->ApplySettings();
            // An open port whose link is not connected would never be closed.
            if (failure != LINK_OK) port_->ClosePort();
        }
    }
    if (failure != LINK_OK) {
        char text[16];
        std::snprintf(text, sizeof text, ">%x<", static_cast<unsigned>(failure));
        PostErrorText(text);
        return LINK_OPEN_FAILED;
    }
    connected_.store(true);
    return port_->ThreadsPending() != 0 ? LINK_BUSY : LINK_OK;
}

int CDeviceLink::CloseLink() {
    if (!connected_.load()) return LINK_NOT_CONNECTED;
    port_->ClosePort();
    connected_.store(false);
    StopCommandTimer();
    StopSilenceTimer();
    return LINK_OK;
}

int CDeviceLink::SendCommand(std::uint8_t code, const std::uint8_t* data, int length) {
    // Only a connected link has a port whose write queue exists.
    if (port_ == nullptr || !connected_.load()) return LINK_BUSY;
    if (port_->ThreadsPending() != 0) return LINK_BUSY;
    if (code == 0) return LINK_OK;
    if (length < 0 || static_cast<std::size_t>(length) > LINK_MAX_COMMAND_DATA ||
        (length > 0 && data == nullptr)) {
        return LINK_BUSY;  // not sent
    }
    const std::uint8_t* frame = nullptr;
    std::size_t frameLength = 0;
    std::optional<std::int64_t> deadline;
    {
        std::lock_guard<std::mutex> lock(linkLock_);
        if (!receiver_.BeginCommand(code, NowMs())) return LINK_BUSY;
        deadline = receiver_.NextDeadline();
        // A slot of its own: the previous frame may still be in the write
        // queue, since a unit message ends the wait for an answer as well.
        FrameRing::Frame& slot = frames_.Next();
        frameLength = BuildFrame(code, data, static_cast<std::size_t>(length), slot);
        frame = slot;
    }
    if (port_->QueueWrite(frame, static_cast<std::int32_t>(frameLength)) == 0) {
        // Nothing went out, so no answer will come: do not wait for one.
        std::lock_guard<std::mutex> lock(linkLock_);
        receiver_.AbandonCommand();
        return LINK_BUSY;
    }
    ScheduleSilenceCheck(deadline);
    return LINK_OK;
}

int CDeviceLink::SendClock() {
    if (!connected_.load()) return LINK_NOT_CONNECTED;
    StartCommandTimer();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::uint8_t data[LINK_CLOCK_DATA];
    BuildClockData(local, data);
    if (SendCommand(CMD_CLOCK, data, static_cast<int>(LINK_CLOCK_DATA)) != LINK_OK) {
        StopCommandTimer();
        return LINK_BUSY;
    }
    return LINK_OK;
}

int CDeviceLink::SendDial(const char* number) {
    if (!connected_.load()) return LINK_NOT_CONNECTED;
    std::uint8_t data[2 + LINK_MAX_DIAL_DIGITS];
    const std::size_t length = BuildDialData(number, data);
    if (length == 0) return LINK_TOO_LONG;
    return SendCommand(CMD_DIAL, data, static_cast<int>(length));
}

int CDeviceLink::SendHangup() {
    if (!connected_.load()) return LINK_NOT_CONNECTED;
    return SendCommand(CMD_HANGUP, nullptr, 0);
}

int CDeviceLink::RequestStoredCall() { return SendCommand(CMD_NEXT_CALL, nullptr, 0); }

void CDeviceLink::OnPortData(const std::uint8_t* bytes, std::uint32_t count) {
    if (bytes == nullptr) return;
    Output out(*this);
    std::optional<std::int64_t> deadline;
    {
        std::lock_guard<std::mutex> lock(linkLock_);
        receiver_.Receive(bytes, count, NowMs(), out);
        deadline = receiver_.NextDeadline();
    }
    ScheduleSilenceCheck(deadline);
}

void CDeviceLink::ScheduleSilenceCheck(std::optional<std::int64_t> deadlineMs) {
    if (!deadlineMs || owner_ == nullptr || !connected_.load()) return;
    std::lock_guard<std::mutex> lock(silenceLock_);
    if (silenceTimerId_ != 0) return;  // its callback looks at the newest deadline
    const std::int64_t wait = std::max<std::int64_t>(1, *deadlineMs - NowMs() + 1);
    silenceTimerId_ = owner_->SetTimerAction(static_cast<std::uint32_t>(wait), [this] { OnSilenceTimer(); });
}

// Owner's thread. The id is cleared before the receiver is asked, so that
// a deadline set by the reader thread meanwhile arms a timer of its own.
void CDeviceLink::OnSilenceTimer() {
    {
        std::lock_guard<std::mutex> lock(silenceLock_);
        silenceTimerId_ = 0;
    }
    Output out(*this);
    std::optional<std::int64_t> next;
    {
        std::lock_guard<std::mutex> lock(linkLock_);
        next = receiver_.Elapse(NowMs(), out);
    }
    ScheduleSilenceCheck(next);
}

void CDeviceLink::StopSilenceTimer() {
    std::lock_guard<std::mutex> lock(silenceLock_);
    if (silenceTimerId_ != 0 && owner_ != nullptr) owner_->KillTimer(silenceTimerId_);
    silenceTimerId_ = 0;
}

std::uint32_t CDeviceLink::DroppedFrames() const {
    std::lock_guard<std::mutex> lock(linkLock_);
    return receiver_.DroppedFrames();
}

void CDeviceLink::OnPortError(const char* text, int osError) { PostErrorText(text, osError); }

void CDeviceLink::OnPortInfo(const char* text) { PostInfoText(text); }

// Runs on the reader thread, inside OnPortData. The port exists for as long
// as its reader thread runs.
void CDeviceLink::SendReply(std::uint8_t reply) {
    const std::uint8_t* slot = replies_.Put(reply);
    if (port_ != nullptr) port_->QueueReply(slot, 1);  // dropped quietly when a flood fills the queue
}

int CDeviceLink::PostDeviceEvent(std::int32_t code, const void* data, std::uint32_t length) {
    StopCommandTimer();
    if (data == nullptr) length = 0;
    return Post(owner_, WM_DEVICE_EVENT, code, data, length);
}

int CDeviceLink::PostErrorText(const char* text, int osError) {
    StopCommandTimer();
    if (text == nullptr) text = "";
    return Post(owner_, WM_DEVICE_ERROR, 0, text, static_cast<std::uint32_t>(std::strlen(text)), osError);
}

int CDeviceLink::PostInfoText(const char* text) {
    if (text == nullptr) text = "";
    return Post(owner_, WM_DEVICE_INFO, 0, text, static_cast<std::uint32_t>(std::strlen(text)));
}

void CDeviceLink::StartCommandTimer() {
    if (owner_ == nullptr) return;
    const std::uint32_t previous = timerId_.exchange(0);
    if (previous != 0) owner_->KillTimer(previous);
    timeoutReported_.store(false);
    // The destructor cancels the timer, so the callback never outlives this.
    timerId_.store(owner_->SetTimer(COMMAND_TIMEOUT_MS, [this](std::uint32_t id) { OnCommandTimer(id); }));
}

// The stored id is cleared once the timer is cancelled, so that a later
// cancel never names an id the owner may since have given to another timer.
void CDeviceLink::StopCommandTimer() {
    const std::uint32_t id = timerId_.exchange(0);
    if (id == 0 || owner_ == nullptr) return;
    timeoutReported_.store(false);
    owner_->KillTimer(id);
}

// Owner's thread. Only the link's current timer counts: one that was
// cancelled from the reader thread just as it fell due is ignored.
void CDeviceLink::OnCommandTimer(std::uint32_t timerId) {
    if (timerId == 0 || timerId_.load() != timerId) return;
    if (timeoutReported_.exchange(true)) return;
    PostErrorText(COMMAND_TIMEOUT_TEXT);
}

bool CDeviceLink::IsConnected() const { return connected_.load(); }

SerialPort* CDeviceLink::Port() const { return port_; }

LinkState CDeviceLink::State() const {
    std::lock_guard<std::mutex> lock(linkLock_);
    return receiver_.State();
}
