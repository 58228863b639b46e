#pragma once
// The control library's end of the serial conversation with the caller-ID
// unit: owns the SerialPort, frames commands, runs the receive state machine
// on the reader thread and posts device events to its owner's window.
//
// Threads: every operation runs on the owner's (user-interface) thread except
// OnPortData, OnPortError and OnPortInfo, which run where the SerialPort calls
// them. Results: 0 done; 1 not connected; 2 port not opened; 3 name too long;
// 4 already connected; 5 no port object / unknown unit code; 6 busy or the
// port's threads not yet running; 7 out of memory while posting.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "control/link/FrameRing.h"
#include "control/link/LinkOwner.h"
#include "control/link/LinkProtocol.h"
#include "control/link/LinkReceiver.h"
#include "control/link/ReplyRing.h"
#include "control/serial/PortHandler.h"
#include "control/serial/SerialPort.h"

class SerialPlatform;

class CDeviceLink : public PortHandler {
public:
    // Each connection's SerialPort is made on platform (the POSIX one unless
    // a test hands in another), which must outlive the link.
    explicit CDeviceLink(LinkOwner* owner);
    CDeviceLink(LinkOwner* owner, SerialPlatform& platform);
    ~CDeviceLink() override;

    int SetComPortName(const char* name);
    const char* GetComPortName() const;  // nullptr when fewer than 4 characters

    int OpenLink();
    int CloseLink();

    int SendClock();
    int SendDial(const char* number);
    int SendHangup();
    int RequestStoredCall();
    int SendCommand(std::uint8_t code, const std::uint8_t* data, int length);

    void OnPortData(const std::uint8_t* bytes, std::uint32_t count) override;
    // Posts the text unchanged, with the system's reason beside it.
    void OnPortError(const char* text, int osError) override;
    void OnPortInfo(const char* text) override;

    int PostDeviceEvent(std::int32_t code, const void* data, std::uint32_t length);
    // osError: the errno behind the text, 0 when there is none.
    int PostErrorText(const char* text, int osError = 0);
    int PostInfoText(const char* text);

    // Partial frames the receiver dropped after silence on this link.
    std::uint32_t DroppedFrames() const;

    bool IsConnected() const;
    SerialPort* Port() const;
    LinkState State() const;

private:
    class Output;  // the receive state machine's view of this link
    friend class Output;

    // The command timer: a one-shot 5-second timer armed by SendClock on the
    // owner's thread and cancelled by every posted event or error text, from
    // whichever thread posts it.
    void OnCommandTimer(std::uint32_t timerId);
    void StartCommandTimer();
    void StopCommandTimer();

    // The silence timer: armed on the owner's thread whenever the receiver
    // has a deadline (a frame under way, a command awaiting its answer) and
    // none is armed; when it fires the receiver judges the silence and the
    // timer is armed again for the next deadline, if any.
    void ScheduleSilenceCheck(std::optional<std::int64_t> deadlineMs);
    void OnSilenceTimer();
    void StopSilenceTimer();

    int ConfigurePort();
    void SendReply(std::uint8_t reply);

    LinkOwner* owner_;
    SerialPlatform& platform_;
    SerialPort* port_ = nullptr;
    char comPortName_[24] = {};
    std::atomic<bool> connected_{false};
    std::atomic<std::uint32_t> timerId_{0};  // the armed command timer, 0 when none
    // The time-out is reported once per armed timer, however often its
    // callback runs.
    std::atomic<bool> timeoutReported_{false};
    // A read completes 1 ms after the last byte; no other limit.
    CommTimeouts timeouts_{1, 0, 0, 0, 0};
    FrameRing frames_;  // the command frames sent; owner's thread only

    mutable std::mutex linkLock_;  // the receive state against SendCommand
    LinkReceiver receiver_;        // guarded by linkLock_
    ReplyRing replies_;            // reader thread only
    std::mutex silenceLock_;       // the silence timer's id, against its callback
    std::uint32_t silenceTimerId_ = 0;  // guarded by silenceLock_; 0 when none is armed
};
