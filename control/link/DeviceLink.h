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

#include <cstdint>

#include "control/link/LinkOwner.h"
#include "control/serial/PortHandler.h"

class SerialPort;

enum class LinkState : std::uint8_t {
    Idle,
    AwaitReply,
    Length,
    Data,
    Checksum,
    Code,
    AwaitData,
    DecodePending,
};

inline constexpr std::uint8_t CMD_DIAL = 0x90;
inline constexpr std::uint8_t CMD_HANGUP = 0x91;
inline constexpr std::uint8_t CMD_CLOCK = 0xA1;
inline constexpr std::uint8_t CMD_NEXT_CALL = 0xA6;
inline constexpr std::uint8_t MSG_STATUS = 0xC0;
inline constexpr std::uint8_t MSG_CALLER_ID = 0xD1;

class CDeviceLink : public PortHandler {
public:
    explicit CDeviceLink(LinkOwner* owner);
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
    void OnPortError(const char* text) override;
    void OnPortInfo(const char* text) override;

    int PostDeviceEvent(std::int32_t code, const void* data, std::uint32_t length);
    int PostErrorText(const char* text);
    int PostInfoText(const char* text);

    bool IsConnected() const;
    SerialPort* Port() const;
    LinkState State() const;

private:
    // The implementation's state lives below; private to the link.
};
