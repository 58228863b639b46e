#pragma once
// What the host knows of the caller-ID control: its class, its dispatch and
// event interfaces, and the DISPIDs of their members.

#include "platform/automation/Guid.h"
#include "platform/automation/Interfaces.h"

namespace tavilib {

inline constexpr automation::Guid CLSID_Tavi = automation::MakeGuid("{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid DIID__DTavi = automation::MakeGuid("{6F1D2A41-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid DIID__DTaviEvents =
    automation::MakeGuid("{6F1D2A42-8C3B-4E57-9A16-5B0C47D2E390}");

namespace dispid {
inline constexpr automation::DISPID Hangup = 1;
inline constexpr automation::DISPID Dial = 2;
inline constexpr automation::DISPID Connect = 3;
inline constexpr automation::DISPID Disconnect = 4;
inline constexpr automation::DISPID Status = 5;
inline constexpr automation::DISPID ComPort = 6;
inline constexpr automation::DISPID CallTime = 7;
inline constexpr automation::DISPID PhoneNumber = 8;
inline constexpr automation::DISPID CallName = 9;
inline constexpr automation::DISPID CallNoName = 10;
inline constexpr automation::DISPID CallMessagesNumber = 11;
inline constexpr automation::DISPID GetMissedCalls = 12;
inline constexpr automation::DISPID MissedCalls = 13;
inline constexpr automation::DISPID MissedLost = 14;
inline constexpr automation::DISPID MissedOutgoing = 15;
inline constexpr automation::DISPID MissedIncoming = 16;
inline constexpr automation::DISPID IsBusy = 17;
inline constexpr automation::DISPID AboutBox = -552;
inline constexpr automation::DISPID BackColor = -501;

// Events of _DTaviEvents.
inline constexpr automation::DISPID PhoneNumberChanged = 1;
inline constexpr automation::DISPID StatusChanged = 2;
inline constexpr automation::DISPID DialedChar = 3;
inline constexpr automation::DISPID EventChanged = 4;
}  // namespace dispid

}  // namespace tavilib
