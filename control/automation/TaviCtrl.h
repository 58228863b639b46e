#pragma once
// The caller-ID control: owns the device link while connected, answers the
// seventeen methods of its dispatch interface and raises its four events.
//
// Everything here runs on the host's user-interface thread. The device link's
// reader thread only posts DeviceNotice messages into the control's window
// (its message queue); the host watches MessageFd() and calls
// DispatchMessages() from its event loop, which handles them one at a time,
// in the order posted, together with expired timers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/automation/ControlWindow.h"
#include "control/automation/DeviceError.h"
#include "control/automation/LinkDriver.h"
#include "control/automation/OperationMachine.h"
#include "control/link/LinkOwner.h"

class ControlSite;

class CTaviCtrl : public LinkOwner {
public:
    // site may be null (no events, no redraws). The first form drives a real
    // CDeviceLink; the second makes its links with makeLink.
    explicit CTaviCtrl(ControlSite* site);
    CTaviCtrl(ControlSite* site, LinkFactory makeLink);
    ~CTaviCtrl() override;

    CTaviCtrl(const CTaviCtrl&) = delete;
    CTaviCtrl& operator=(const CTaviCtrl&) = delete;

    // Members of the dispatch interface (DISPIDs 1..17). Texts are single-byte.
    // Hangup sends the hang-up command again until the unit acknowledges it
    // (kHangupTries frames at most, waiting while the link is busy with
    // another command) and raises HangupAnswered with the outcome. Dial
    // returns the link's result when the link does not take the command (6
    // busy, 3 too long) and leaves the line as it was; the unit's answer is
    // raised as DialAnswered.
    std::int16_t Hangup();                               // 1
    std::int32_t Dial(const char* pno);                  // 2
    std::int16_t Connect(const char* port);              // 3
    std::int16_t Disconnect();                           // 4
    std::int16_t Status() const;                         // 5
    std::string ComPort() const;                         // 6
    std::string CallTime(std::int16_t callnumber) const; // 7
    std::string PhoneNumber(std::int16_t callnumber) const;        // 8
    std::string CallName(std::int16_t callnumber) const;           // 9
    std::string CallNoName(std::int16_t callnumber) const;         // 10
    std::string CallMessagesNumber(std::int16_t callnumber) const; // 11
    // Starts a read of the calls the unit kept and returns at once: 0 started;
    // 1 no device link; 6 a read runs already; the status code while busy.
    // The read asks the unit for its current counts, then for records until
    // the counts are used up or the unit has none left, each record raised
    // as KeptCallArrived (its texts in the slot it names, from 1 up, as many
    // as come); its end is raised as KeptCallsRead. A record that arrives
    // after the read gave up is still stored and raised.
    std::int16_t GetMissedCalls();                       // 12
    std::int16_t MissedCalls() const;                    // 13
    std::int16_t MissedLost() const;                     // 14
    std::int16_t MissedOutgoing() const;                 // 15
    std::int16_t MissedIncoming() const;                 // 16
    std::int16_t IsBusy() const;                         // 17
    void AboutBox();                                     // -552

    // Stock BackColor property (OLE_COLOR), DISPID -501.
    std::uint32_t BackColor() const;
    void SetBackColor(std::uint32_t color);
    // Puts the persistent (stock) properties back to their defaults.
    void ResetState();

    // Painting, reduced to what a host can use: the icon to draw at the
    // top-left corner (202 on hook, 201 otherwise) over BackColor.
    int CurrentIconId() const;

    // The reports the device link posted (its own texts and the serial
    // port's, each with its errno), oldest first, each handed out once; none
    // when all have been taken. The control's own state only records that it
    // failed. At most kKeptDeviceErrors wait: later ones are dropped until
    // the host takes some, so the first, the cause, is never lost to a host
    // that asks late, and one that never asks costs no more than that.
    std::optional<DeviceError> TakeDeviceError();
    static constexpr std::size_t kKeptDeviceErrors = 16;

    // The control's window: handlers of the three device messages (result 5
    // when the notice is missing, else 0; the notice is freed either way).
    long OnDeviceInfo(DeviceNotice* notice, std::uint32_t length);
    long OnDeviceError(DeviceNotice* notice, std::uint32_t length);
    long OnDeviceEvent(DeviceNotice* notice, std::uint32_t length);

    // Host integration of the window: readable while a message or an
    // expired timer waits; DispatchMessages handles everything waiting.
    int MessageFd() const;
    void DispatchMessages();

    // LinkOwner: the device link posts and arms its command timer here.
    bool PostDeviceMessage(std::uint32_t message, DeviceNotice* notice, std::uint32_t length) override;
    std::uint32_t SetTimer(std::uint32_t milliseconds, TimerCallback callback) override;
    std::uint32_t SetTimerAction(std::uint32_t milliseconds, std::function<void()> action) override;
    bool KillTimer(std::uint32_t timerId) override;

    // The operation state machine, for hosts and tests that want to look.
    const OperationMachine& Operation() const { return machine_; }

    // Texts longer than this are cut to it by Dial and Connect.
    static constexpr std::size_t kMaxTextLength = 255;
    // Results of KeptCallsRead.
    static constexpr std::int16_t kReadDone = 0;      // every announced record, or the unit had none left
    static constexpr std::int16_t kReadNoneKept = 1;  // the unit's counts are 0
    static constexpr std::int16_t kReadTimedOut = 3;  // the unit gave no answer for kReadWaitMs
    static constexpr std::int16_t kReadFailed = -1;   // the link went away
    static constexpr std::uint32_t kReadWaitMs = 10'000;
    // Answers raised by DialAnswered and HangupAnswered.
    static constexpr std::int16_t kAnswerAcknowledged = 0;
    static constexpr std::int16_t kAnswerRefused = 1;     // the unit answered NAK
    static constexpr std::int16_t kAnswerNone = 2;        // no answer in time
    static constexpr std::int16_t kAnswerNotSent = 3;     // the link stayed busy: the frame never went out
    static constexpr int kHangupTries = 4;
    static constexpr std::uint32_t kHangupBusyRetryMs = 100;
    static constexpr int kHangupBusyRetries = 30;

    // Partial frames the receiver dropped after silence on the current link.
    std::int32_t DroppedFrames() const;

private:
    // The texts of one call record: slot 0 the live call, 1 and up the
    // records of the current read.
    struct CallSlot {
        std::string number, time, name, nameAbsence, messages;
    };

    // The read of the unit's kept calls under way.
    struct KeptCallRead {
        bool active = false;
        bool awaitingCounts = false;  // the clock command's reply with the counts
        bool clockSent = false;
        bool requestDue = false;      // a record is to be asked for
        int remaining = 0;            // records still announced
        std::chrono::steady_clock::time_point deadline;
        std::uint32_t tickTimer = 0;
    };

    void HandleNotification(std::int32_t code, const void* data, std::uint32_t length);
    void StoreCallRecord(const void* data, std::uint32_t length);
    void StoreCounters(const void* data, std::uint32_t length);
    void ReportDialedChar(const void* data, std::uint32_t length);
    void Feed(OperationInput input) { machine_.Feed(input); }
    bool SlotReadable(std::int16_t callnumber) const;
    void CopyToWorkBuffer(const char* text);
    void StoreKeptRecord(const CallSlot& texts);
    void SendReadRequest();
    void ArmReadTick();
    void OnReadTick();
    void EndRead(std::int16_t result);
    void CountsForRead();
    void SendHangupFrame();
    void OnCommandAnswer(const void* data, std::uint32_t length);
    void EndHangup(std::int16_t answer);
    void StopHangup();

    // Declared first so that it is destroyed last: the device link (and with
    // it the reader thread that posts here) is gone before the queue.
    ControlWindow window_;
    ControlSite* site_;

    std::vector<CallSlot> slots_{1};
    std::string portName_;
    std::int16_t status_ = 0;             // 0 on hook, 1 off hook, -1 disconnected
    std::int16_t storedRecordCount_ = 0;  // records of the current read (and late ones after it)
    std::int16_t lastEventCode_ = 0;
    std::int16_t missedOutgoing_ = 0;
    std::int16_t missedIncoming_ = 0;
    std::int16_t missedLost_ = 0;
    std::int16_t missedTotal_ = -1;       // -1 until the unit has reported
    char workBuffer_[kMaxTextLength + 1] = {};
    std::deque<DeviceError> deviceErrors_;
    LinkFactory makeLink_;
    std::unique_ptr<LinkDriver> link_;  // the device link while connected
    OperationMachine machine_;
    std::int16_t busyMark_ = 0;           // 6 while Connect or GetMissedCalls runs
    KeptCallRead read_;
    // The hang-up being sent until the unit acknowledges it.
    struct HangupRetry {
        bool active = false;
        int framesSent = 0;
        int busyRetries = 0;
        std::uint32_t timer = 0;
    };
    HangupRetry hangup_;
    std::uint32_t backColor_;
};
