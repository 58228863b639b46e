/*
 * Holds the control's type library as constant tables and looks members up in them. kTaviLib ties
 * the library identity and version 1.0 to its dispatch interface with kMembers and its event
 * interface with kEvents. kExtensionMembers sits outside it and is searched only by DISPID. Every
 * lookup is a linear scan that returns the first match or null.
 */
#include "control/automation/module/TypeLibrary.h"

#include "control/automation/module/TaviIds.h"

namespace tavi {
namespace {

// Each row gives the DISPID, the name, whether it is a property, the result kind, the kind of its
// single argument and that argument's name. For example, Dial returns Long and takes Text,
// matching the MakeI4 and text argument it gets in CallMember.
constexpr MemberInfo kMembers[] = {
    {dispid::Hangup, "Hangup", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::Dial, "Dial", false, ParamKind::Long, ParamKind::Text, "pno"},
    {dispid::Connect, "Connect", false, ParamKind::Short, ParamKind::Text, "port"},
    {dispid::Disconnect, "Disconnect", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::Status, "Status", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::ComPort, "ComPort", false, ParamKind::Text, ParamKind::None, nullptr},
    {dispid::CallTime, "CallTime", false, ParamKind::Text, ParamKind::Short, "callnumber"},
    {dispid::PhoneNumber, "PhoneNumber", false, ParamKind::Text, ParamKind::Short, "callnumber"},
    {dispid::CallName, "CallName", false, ParamKind::Text, ParamKind::Short, "callnumber"},
    {dispid::CallNoName, "CallNoName", false, ParamKind::Text, ParamKind::Short, "callnumber"},
    {dispid::CallMessagesNumber, "CallMessagesNumber", false, ParamKind::Text, ParamKind::Short, "callnumber"},
    {dispid::GetMissedCalls, "GetMissedCalls", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::MissedCalls, "MissedCalls", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::MissedLost, "MissedLost", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::MissedOutgoing, "MissedOutgoing", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::MissedIncoming, "MissedIncoming", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::IsBusy, "IsBusy", false, ParamKind::Short, ParamKind::None, nullptr},
    {dispid::AboutBox, "AboutBox", false, ParamKind::None, ParamKind::None, nullptr},
    {dispid::BackColor, "BackColor", true, ParamKind::Color, ParamKind::None, nullptr},
};

// Answered by the control but not part of _DTavi.
constexpr MemberInfo kExtensionMembers[] = {
    {dispid::TakeDeviceError, "TakeDeviceError", false, ParamKind::Text, ParamKind::None, nullptr},
    {dispid::DroppedFrames, "DroppedFrames", false, ParamKind::Long, ParamKind::None, nullptr},
};

constexpr EventInfo kEvents[] = {
    {dispid::PhoneNumberChanged, "PhoneNumberChanged", ParamKind::Text, "PhoneNumber"},
    {dispid::StatusChanged, "StatusChanged", ParamKind::Short, "Status"},
    {dispid::DialedChar, "DialedChar", ParamKind::Text, "DialedChar"},
    {dispid::EventChanged, "EventChanged", ParamKind::Short, "EventChanged"},
};

// The fields are positional: libid, name, version 1 and 0, help file, doc string, control-library
// flag, then each interface with its members, and the control class. The dispatch interface is
// flagged hidden and the event interface is not.
constexpr TypeLibraryInfo kTaviLib = {
    LIBID_TaviLib,
    "TaviLib",
    1,
    0,
    "tavi.hlp",
    "tavi ActiveX Control module",
    true,
    {DIID__DTavi, "_DTavi", "Dispatch interface for Tavi Control", true},
    kMembers,
    {DIID__DTaviEvents, "_DTaviEvents", "Event interface for Tavi Control", false},
    kEvents,
    CLSID_Tavi,
    "Tavi",
};

}  // namespace

const TypeLibraryInfo* FindTypeLibraryResource(int resourceId) {
    // Only resource 1 exists; any other id gives null, which registration reports as
    // SELFREG_E_TYPELIB.
    return resourceId == 1 ? &kTaviLib : nullptr;
}

const MemberInfo* FindMember(const TypeLibraryInfo& lib, automation::DISPID id) {
    for (const auto& m : lib.members) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

const MemberInfo* FindExtensionMember(automation::DISPID id) {
    for (const auto& m : kExtensionMembers) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

const MemberInfo* FindMemberByName(const TypeLibraryInfo& lib, std::string_view name) {
    for (const auto& m : lib.members) {
        // Names are compared exactly, so case must match: "dial" finds nothing.
        if (name == m.name) return &m;
    }
    return nullptr;
}

}  // namespace tavi
