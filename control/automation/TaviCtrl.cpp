#include "control/automation/TaviCtrl.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "control/automation/ControlSite.h"
#include "control/automation/Resources.h"
#include "control/callerid/CallRecord.h"
#include "control/link/DeviceNotice.h"
#include "control/link/LinkProtocol.h"

namespace {

constexpr int kClockRetries = 100;      // SendClock attempts after the first
constexpr int kCountsYields = 100;      // yields while waiting for the counters
constexpr std::uint32_t kReadTickMs = 100;  // how often a read retries a request the link refused
constexpr std::int16_t kNoLink = 1;
constexpr std::int16_t kConnectFailed = -1;
constexpr long kNoNotice = 5;
constexpr std::size_t kNumberEnd = 82;  // the number field is bytes 50..81

// A text field of a call record: up to its terminator, never past the field.
std::string RecordText(const std::uint8_t* record, std::size_t begin, std::size_t end) {
    const char* text = reinterpret_cast<const char*>(record + begin);
    return std::string(text, strnlen(text, end - begin));
}

// A handed-over notice, freed however its handling ends: a host's event
// handler runs in the middle of it and may throw.
struct NoticeFree {
    void operator()(DeviceNotice* notice) const {
        std::free(notice->data);
        std::free(notice);
    }
};
using OwnedNotice = std::unique_ptr<DeviceNotice, NoticeFree>;

// Feeds the closing input of a bracket (EventBegin ... EventEnd) however the
// bracket ends, so that a host handler that throws inside it cannot leave the
// operation machine waiting for the end.
class FeedOnExit {
public:
    FeedOnExit(OperationMachine& machine, OperationInput input) : machine_(machine), input_(input) {}
    ~FeedOnExit() { machine_.Feed(input_); }
    FeedOnExit(const FeedOnExit&) = delete;
    FeedOnExit& operator=(const FeedOnExit&) = delete;

private:
    OperationMachine& machine_;
    OperationInput input_;
};

}  // namespace

CTaviCtrl::CTaviCtrl(ControlSite* site, LinkFactory makeLink)
    : site_(site), makeLink_(std::move(makeLink)), backColor_(DEFAULT_BACK_COLOR) {}

CTaviCtrl::~CTaviCtrl() {
    if (link_) Disconnect();
}

// Dial and Connect keep at most kMaxTextLength characters of their text: the
// work buffer holds that many plus the terminator, and neither a number nor a
// port name of that length could be used by the device link anyway. What the
// control stores (slot 0 number, port name) is the same cut text, so that
// what it reports is what it used.
void CTaviCtrl::CopyToWorkBuffer(const char* text) {
    const std::size_t n = text == nullptr ? 0 : strnlen(text, kMaxTextLength);
    if (n != 0) std::memcpy(workBuffer_, text, n);
    workBuffer_[n] = '\0';
}

std::int16_t CTaviCtrl::Hangup() {
    if (!link_) return kNoLink;
    StopHangup();
    hangup_.active = true;
    SendHangupFrame();
    status_ = 0;
    slots_[0].number.clear();
    if (site_ != nullptr) {
        site_->InvalidateControl();
        site_->SetModifiedFlag();
    }
    return 0;
}

std::int32_t CTaviCtrl::Dial(const char* pno) {
    if (IsBusy() != 0) return machine_.StatusCode();
    if (!link_) return kNoLink;
    CopyToWorkBuffer(pno);
    // A dial the link does not take leaves the line as it was; the caller
    // learns so from the result.
    const int sent = link_->SendDial(workBuffer_);
    if (sent != 0) return sent;
    status_ = 1;
    slots_[0].number = workBuffer_;
    if (site_ != nullptr) {
        site_->InvalidateControl();
        site_->SetModifiedFlag();
    }
    return 0;
}

std::int16_t CTaviCtrl::Connect(const char* port) {
    busyMark_ = STATUS_CODE_BUSY;
    if (machine_.Feed(OperationInput::ConnectBegin) == OPERATION_REFUSED) return OPERATION_REFUSED;
    if (link_) Disconnect();

    link_ = makeLink_ ? makeLink_(this) : nullptr;
    Feed(OperationInput::LinkCreated);
    Feed(OperationInput::LinkOpening);

    CopyToWorkBuffer(port);
    portName_ = workBuffer_;
    if (!link_) return kConnectFailed;  // no link could be made: nothing to open
    link_->SetComPortName(workBuffer_);
    link_->OpenLink();

    // The port's threads may still be starting: the clock command is retried
    // a bounded number of times, yielding in between. Messages are not
    // dispatched here; whatever the link posts is handled afterwards.
    bool clockSent = link_->SendClock() == 0;
    for (int i = 0; !clockSent && i < kClockRetries; ++i) {
        std::this_thread::yield();
        clockSent = link_->SendClock() == 0;
    }
    for (int i = 0; missedTotal_ == -1 && i < kCountsYields; ++i) std::this_thread::yield();

    if (!clockSent) return kConnectFailed;
    busyMark_ = 0;
    return 0;
}

std::int16_t CTaviCtrl::Disconnect() {
    // A read under way ends with its link, without an event: the host is
    // the one disconnecting.
    if (read_.tickTimer != 0) window_.KillTimer(read_.tickTimer);
    read_ = KeptCallRead{};
    StopHangup();
    Feed(OperationInput::DisconnectBegin);
    if (link_) {
        link_->CloseLink();
        link_.reset();
    }
    status_ = -1;
    Feed(OperationInput::DisconnectEnd);
    return 0;
}

std::int16_t CTaviCtrl::Status() const { return status_; }

std::string CTaviCtrl::ComPort() const { return IsBusy() != 0 ? std::string() : portName_; }

bool CTaviCtrl::SlotReadable(std::int16_t callnumber) const {
    return callnumber >= 0 && callnumber <= storedRecordCount_ &&
           static_cast<std::size_t>(callnumber) < slots_.size() && IsBusy() == 0;
}

std::string CTaviCtrl::CallTime(std::int16_t callnumber) const {
    return SlotReadable(callnumber) ? slots_[static_cast<std::size_t>(callnumber)].time : std::string();
}

std::string CTaviCtrl::PhoneNumber(std::int16_t callnumber) const {
    return SlotReadable(callnumber) ? slots_[static_cast<std::size_t>(callnumber)].number : std::string();
}

std::string CTaviCtrl::CallName(std::int16_t callnumber) const {
    return SlotReadable(callnumber) ? slots_[static_cast<std::size_t>(callnumber)].name : std::string();
}

std::string CTaviCtrl::CallNoName(std::int16_t callnumber) const {
    return SlotReadable(callnumber) ? slots_[static_cast<std::size_t>(callnumber)].nameAbsence : std::string();
}

std::string CTaviCtrl::CallMessagesNumber(std::int16_t callnumber) const {
    return SlotReadable(callnumber) ? slots_[static_cast<std::size_t>(callnumber)].messages : std::string();
}

std::int16_t CTaviCtrl::GetMissedCalls() {
    if (IsBusy() != 0) return machine_.StatusCode();
    if (!link_) return kNoLink;
    if (read_.active) return STATUS_CODE_BUSY;

    // A new batch: the slots of the last read are emptied and the unit is
    // asked for its counts as they are now.
    storedRecordCount_ = 0;
    slots_.resize(1);
    read_ = KeptCallRead{};
    read_.active = true;
    read_.awaitingCounts = true;
    read_.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
    Feed(OperationInput::RecordRequested);
    SendReadRequest();
    ArmReadTick();
    return 0;
}

// Sends what the read waits for: the clock command (whose reply carries the
// counts) or the request for the next record. The link refuses while it still
// waits for an earlier answer; the read's tick tries again.
void CTaviCtrl::SendReadRequest() {
    if (!read_.active || !link_) return;
    if (read_.awaitingCounts) {
        if (!read_.clockSent) read_.clockSent = link_->SendClock() == 0;
        return;
    }
    if (read_.requestDue && link_->RequestStoredCall() == 0) read_.requestDue = false;
}

void CTaviCtrl::ArmReadTick() {
    read_.tickTimer = window_.SetTimerAction(kReadTickMs, [this] { OnReadTick(); });
}

void CTaviCtrl::OnReadTick() {
    read_.tickTimer = 0;
    if (!read_.active) return;
    if (!link_) {
        EndRead(kReadFailed);
        return;
    }
    if (std::chrono::steady_clock::now() >= read_.deadline) {
        EndRead(kReadTimedOut);
        return;
    }
    SendReadRequest();
    ArmReadTick();
}

// One hang-up frame, or, while the link still waits for another command's
// answer, another try shortly: the line must not stay held.
void CTaviCtrl::SendHangupFrame() {
    hangup_.timer = 0;
    if (!hangup_.active) return;
    if (!link_) {
        EndHangup(kAnswerNotSent);
        return;
    }
    if (link_->SendHangup() == 0) {
        ++hangup_.framesSent;
        return;
    }
    if (++hangup_.busyRetries > kHangupBusyRetries) {
        EndHangup(hangup_.framesSent == 0 ? kAnswerNotSent : kAnswerNone);
        return;
    }
    hangup_.timer = window_.SetTimerAction(kHangupBusyRetryMs, [this] { SendHangupFrame(); });
}

void CTaviCtrl::StopHangup() {
    if (hangup_.timer != 0) window_.KillTimer(hangup_.timer);
    hangup_ = HangupRetry{};
}

void CTaviCtrl::EndHangup(std::int16_t answer) {
    StopHangup();
    if (site_ != nullptr) site_->FireHangupAnswered(answer);
}

void CTaviCtrl::OnCommandAnswer(const void* data, std::uint32_t length) {
    if (length < 2) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::int16_t answer = bytes[1];
    if (bytes[0] == CMD_DIAL) {
        if (site_ != nullptr) site_->FireDialAnswered(answer);
    } else if (bytes[0] == CMD_HANGUP && hangup_.active) {
        if (answer == kAnswerAcknowledged || hangup_.framesSent >= kHangupTries) {
            EndHangup(answer);
        } else {
            SendHangupFrame();
        }
    }
}

void CTaviCtrl::CountsForRead() {
    if (!read_.active || !read_.awaitingCounts) return;
    read_.awaitingCounts = false;
    read_.remaining = missedIncoming_ + missedOutgoing_;
    if (read_.remaining == 0) {
        EndRead(kReadNoneKept);
        return;
    }
    read_.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
    read_.requestDue = true;
    SendReadRequest();
}

void CTaviCtrl::EndRead(std::int16_t result) {
    if (read_.tickTimer != 0) window_.KillTimer(read_.tickTimer);
    read_ = KeptCallRead{};
    // No record is awaited any more: the control is not busy for it.
    if (machine_.State() == OperationState::FetchingRecords) Feed(OperationInput::RecordArrived);
    if (site_ != nullptr) site_->FireKeptCallsRead(result);
}

std::int32_t CTaviCtrl::DroppedFrames() const { return link_ ? static_cast<std::int32_t>(link_->DroppedFrames()) : 0; }

std::int16_t CTaviCtrl::MissedCalls() const { return IsBusy() != 0 ? machine_.StatusCode() : missedTotal_; }
std::int16_t CTaviCtrl::MissedLost() const { return IsBusy() != 0 ? machine_.StatusCode() : missedLost_; }
std::int16_t CTaviCtrl::MissedOutgoing() const { return IsBusy() != 0 ? machine_.StatusCode() : missedOutgoing_; }
std::int16_t CTaviCtrl::MissedIncoming() const { return IsBusy() != 0 ? machine_.StatusCode() : missedIncoming_; }

std::int16_t CTaviCtrl::IsBusy() const { return machine_.StatusCode() != 0 || busyMark_ != 0 ? 1 : 0; }

void CTaviCtrl::AboutBox() {
    const DialogResource* about = FindDialogResource(IDD_ABOUTBOX_TAVI);
    if (site_ != nullptr && about != nullptr) site_->ShowModalDialog(*about);
}

std::uint32_t CTaviCtrl::BackColor() const { return backColor_; }

void CTaviCtrl::SetBackColor(std::uint32_t color) {
    backColor_ = color;
    if (site_ != nullptr) {
        site_->InvalidateControl();
        site_->SetModifiedFlag();
    }
}

void CTaviCtrl::ResetState() {
    backColor_ = DEFAULT_BACK_COLOR;
    if (site_ != nullptr) site_->InvalidateControl();
}

int CTaviCtrl::CurrentIconId() const { return status_ == 0 ? IDI_ON_HOOK : IDI_OFF_HOOK; }

long CTaviCtrl::OnDeviceInfo(DeviceNotice* notice, std::uint32_t /*length*/) {
    if (notice == nullptr) return kNoNotice;
    const OwnedNotice owned(notice);
    Feed(OperationInput::InfoBegin);
    Feed(OperationInput::InfoEnd);
    return 0;
}

// The control only remembers that it failed; the text and the system's
// reason beside it wait for a host that asks (TakeDeviceError).
long CTaviCtrl::OnDeviceError(DeviceNotice* notice, std::uint32_t length) {
    if (notice == nullptr) return kNoNotice;
    const OwnedNotice owned(notice);
    Feed(OperationInput::ErrorBegin);
    Feed(OperationInput::ErrorEnd);
    if (deviceErrors_.size() < kKeptDeviceErrors) {
        const char* text = static_cast<const char*>(notice->data);
        deviceErrors_.push_back(
            DeviceError{text == nullptr ? std::string() : std::string(text, length), notice->osError});
    }
    return 0;
}

std::optional<DeviceError> CTaviCtrl::TakeDeviceError() {
    if (deviceErrors_.empty()) return std::nullopt;
    DeviceError oldest = std::move(deviceErrors_.front());
    deviceErrors_.pop_front();
    return oldest;
}

long CTaviCtrl::OnDeviceEvent(DeviceNotice* notice, std::uint32_t length) {
    if (notice == nullptr) return kNoNotice;
    const OwnedNotice owned(notice);
    HandleNotification(notice->code, notice->data, length);
    return 0;
}

void CTaviCtrl::HandleNotification(std::int32_t code, const void* data, std::uint32_t length) {
    if (data == nullptr) length = 0;  // a payload that is not there has no bytes
    const std::int16_t statusBefore = status_;
    lastEventCode_ = static_cast<std::int16_t>(code);

    switch (code) {
    case DEVICE_EVENT_STATUS_CLEAR:
        Feed(OperationInput::EventBegin);
        status_ = 0;
        Feed(OperationInput::EventEnd);
        break;
    case DEVICE_EVENT_STATUS_SET:
        Feed(OperationInput::EventBegin);
        status_ = 1;
        Feed(OperationInput::EventEnd);
        break;
    case DEVICE_EVENT_CALL:
        lastEventCode_ = 0;
        StoreCallRecord(data, length);
        break;
    case DEVICE_EVENT_COUNTS:
        lastEventCode_ = 0;
        StoreCounters(data, length);
        break;
    case DEVICE_EVENT_COMMAND_ANSWER:
        lastEventCode_ = 0;
        OnCommandAnswer(data, length);
        break;
    case DEVICE_EVENT_DIGIT: {
        Feed(OperationInput::EventBegin);
        const FeedOnExit end(machine_, OperationInput::EventEnd);
        lastEventCode_ = 0;
        ReportDialedChar(data, length);  // the host's DialedChar handler runs here
        break;
    }
    default:
        if (code >= 1 && code <= 29) {
            Feed(OperationInput::EventBegin);
            Feed(OperationInput::EventEnd);
        }
        break;
    }

    if (site_ == nullptr) return;
    if (status_ != statusBefore) site_->FireStatusChanged(status_);
    if (lastEventCode_ != 0) site_->FireEventChanged(lastEventCode_);
}

// A call record goes to slot 0 when it is a live call, or to the next slot
// of the records read back. A payload shorter than a whole record is not a
// record: it is dropped, as nothing in it can be trusted.
void CTaviCtrl::StoreCallRecord(const void* data, std::uint32_t length) {
    if (length < CALL_RECORD_SIZE) return;
    CallRecord record;
    std::memcpy(record.bytes, data, CALL_RECORD_SIZE);
    const std::uint8_t* bytes = record.bytes;
    CallSlot texts{RecordText(bytes, CALL_RECORD_NUMBER, kNumberEnd), RecordText(bytes, CALL_RECORD_TIME, CALL_RECORD_NUMBER),
                   RecordText(bytes, CALL_RECORD_NAME, CALL_RECORD_NAME_ABSENCE),
                   RecordText(bytes, CALL_RECORD_NAME_ABSENCE, CALL_RECORD_MESSAGES),
                   RecordText(bytes, CALL_RECORD_MESSAGES, CALL_RECORD_KIND)};

    const std::int32_t kind = record.Kind();
    if (kind == RECORD_KIND_STORED || kind == RECORD_KIND_STORED_OTHER) {
        StoreKeptRecord(texts);
        return;
    }
    // Fed once the record is stored and the host's PhoneNumberChanged
    // handler has run, even when that handler throws.
    const FeedOnExit arrived(machine_, OperationInput::RecordArrived);
    slots_[0] = std::move(texts);
    if (site_ != nullptr) site_->FirePhoneNumberChanged(slots_[0].number.c_str());
}

// A record read back takes the next slot and is raised. A message without
// parameters is the unit saying it has no call left: it ends the read and
// takes no slot.
void CTaviCtrl::StoreKeptRecord(const CallSlot& texts) {
    const bool noCallLeft = texts.number.empty() && texts.time.empty() && texts.name.empty() &&
                            texts.nameAbsence.empty() && texts.messages.empty();
    if (noCallLeft) {
        if (read_.active) {
            EndRead(kReadDone);
        } else {
            Feed(OperationInput::RecordArrived);
        }
        return;
    }
    // Held at the type's maximum rather than wrapping round to negative slots.
    if (storedRecordCount_ < std::numeric_limits<std::int16_t>::max()) {
        ++storedRecordCount_;
        slots_.resize(static_cast<std::size_t>(storedRecordCount_) + 1);
    }
    const auto slot = storedRecordCount_;
    slots_[static_cast<std::size_t>(slot)] = texts;
    // Not busy for this record any more, so the host can read its slot.
    Feed(OperationInput::RecordArrived);

    const bool more = read_.active && --read_.remaining > 0;
    const bool last = read_.active && !more;
    if (more) {
        read_.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
        read_.requestDue = true;
    }
    if (site_ != nullptr) site_->FireKeptCallArrived(slot);
    if (last) EndRead(kReadDone);
    if (more && read_.active) {
        Feed(OperationInput::RecordRequested);
        SendReadRequest();
    }
}

// The unit's counters: missed incoming, missed outgoing, lost. Counters are
// taken only from bytes that arrived; a shorter payload changes nothing.
void CTaviCtrl::StoreCounters(const void* data, std::uint32_t length) {
    if (length < 3) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    missedIncoming_ = bytes[0];
    missedOutgoing_ = bytes[1];
    missedLost_ = bytes[2];
    missedTotal_ = static_cast<std::int16_t>(missedIncoming_ + missedOutgoing_);
    Feed(OperationInput::CountsArrived);
    CountsForRead();
}

void CTaviCtrl::ReportDialedChar(const void* data, std::uint32_t length) {
    if (length < 1) return;
    workBuffer_[0] = *static_cast<const char*>(data);
    workBuffer_[1] = '\0';
    if (site_ != nullptr) site_->FireDialedChar(workBuffer_);
}

int CTaviCtrl::MessageFd() const { return window_.Fd(); }

void CTaviCtrl::DispatchMessages() {
    window_.Dispatch([this](const PostedMessage& m) {
        switch (m.message) {
        case WM_DEVICE_INFO: OnDeviceInfo(m.notice, m.length); break;
        case WM_DEVICE_ERROR: OnDeviceError(m.notice, m.length); break;
        case WM_DEVICE_EVENT: OnDeviceEvent(m.notice, m.length); break;
        default: break;  // never queued: PostDeviceMessage refuses other messages
        }
    });
}

bool CTaviCtrl::PostDeviceMessage(std::uint32_t message, DeviceNotice* notice, std::uint32_t length) {
    if (message != WM_DEVICE_INFO && message != WM_DEVICE_ERROR && message != WM_DEVICE_EVENT) return false;
    return window_.Post(message, notice, length);
}

std::uint32_t CTaviCtrl::SetTimer(std::uint32_t milliseconds, TimerCallback callback) {
    return window_.SetTimer(milliseconds, std::move(callback));
}

std::uint32_t CTaviCtrl::SetTimerAction(std::uint32_t milliseconds, std::function<void()> action) {
    return window_.SetTimerAction(milliseconds, std::move(action));
}

bool CTaviCtrl::KillTimer(std::uint32_t timerId) { return window_.KillTimer(timerId); }
