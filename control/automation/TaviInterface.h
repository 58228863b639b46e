#pragma once
// The caller-ID control's interface as its hosts see it: the type library,
// class and interface identifiers and the DISPIDs of the dispatch and event
// interfaces. The control library is built from it, and a host includes it
// the way it would include the header that comes with a control; nothing
// here is linked.

#include "platform/objectmodel/Guid.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavi {

inline constexpr automation::Guid LIBID_TaviLib = automation::MakeGuid("{6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid DIID__DTavi = automation::MakeGuid("{6F1D2A41-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid DIID__DTaviEvents =
    automation::MakeGuid("{6F1D2A42-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid CLSID_Tavi = automation::MakeGuid("{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}");
inline constexpr automation::Guid CLSID_TaviPropPage =
    automation::MakeGuid("{6F1D2A44-8C3B-4E57-9A16-5B0C47D2E390}");

// DISPIDs of the dispatch interface.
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

// Beyond _DTavi: a member the control answers by number that the type
// library does not list (nor GetIDsOfNames), so the dispatch interface stays
// as every host knows it. A host that knows it calls it with Invoke.
//
// TakeDeviceError: method, no arguments, returns a text. The oldest report
// of the device link or its serial port that has not yet been taken, as
// "<report text>" or, when a system call failed, "<report text>: <the
// system's message> (errno <n>)"; the empty text when there is none. The
// report texts are the ones the control has always been posted; the reason
// is only ever added after them.
inline constexpr automation::DISPID TakeDeviceError = 0x100;
// DroppedFrames: method, no arguments, returns a 32-bit count: the frames
// the device link began to receive and dropped when the line went silent
// half way (noise, a glitch), since the last Connect.
inline constexpr automation::DISPID DroppedFrames = 0x101;

// Events of _DTaviEvents.
inline constexpr automation::DISPID PhoneNumberChanged = 1;
inline constexpr automation::DISPID StatusChanged = 2;
inline constexpr automation::DISPID DialedChar = 3;
inline constexpr automation::DISPID EventChanged = 4;

// Beyond _DTaviEvents, raised to the same sink; a host that does not know
// them ignores them.
//
// KeptCallArrived(short slot): a call the unit kept has been read back; its
// texts are in `slot` (1 and up, as many as the unit hands out) for the slot
// readers CallTime, PhoneNumber, CallName, CallNoName and CallMessagesNumber.
// Also raised for a record that arrives after its read gave up.
inline constexpr automation::DISPID KeptCallArrived = 0x102;
// KeptCallsRead(short result): the read started by GetMissedCalls has ended:
// 0 every record the unit announced (or all it had) has arrived; 1 the unit
// keeps no calls; 3 the unit gave no answer for 10 seconds; -1 the link went
// away.
inline constexpr automation::DISPID KeptCallsRead = 0x103;
// DialAnswered(short answer): the unit's answer to the dial command sent by
// Dial: 0 acknowledged, 1 refused, 2 no answer within a second.
inline constexpr automation::DISPID DialAnswered = 0x104;
// HangupAnswered(short answer): Hangup's command has been acknowledged (0),
// or was given up after several tries: 1 refused, 2 no answer, 3 the link
// stayed busy and the command never went out.
inline constexpr automation::DISPID HangupAnswered = 0x105;
}  // namespace dispid

}  // namespace tavi
