#pragma once
// The caller-ID control: owns the device link while connected, answers the
// seventeen methods of its dispatch interface and raises its four events.
//
// Everything here runs on the host's user-interface thread. The device link's
// reader thread only posts DeviceNotice messages into the control's window
// (its message queue); the host watches MessageFd() and calls
// DispatchMessages() from its event loop, which handles them one at a time,
// in the order posted, together with expired timers.

#include <cstdint>
#include <string>

#include "control/link/LinkOwner.h"

class CDeviceLink;
class ControlSite;

class CTaviCtrl : public LinkOwner {
public:
    explicit CTaviCtrl(ControlSite* site);
    ~CTaviCtrl() override;

    CTaviCtrl(const CTaviCtrl&) = delete;
    CTaviCtrl& operator=(const CTaviCtrl&) = delete;

    // Members of the dispatch interface (DISPIDs 1..17). Texts are single-byte.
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

    // Painting, reduced to what a host can use: the icon to draw at the
    // top-left corner (202 on hook, 201 otherwise) over BackColor.
    int CurrentIconId() const;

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
    bool KillTimer(std::uint32_t timerId) override;

private:
    // The implementation's fields live below; private to the control.
};
