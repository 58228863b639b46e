#pragma once
// The type library built into the control library (its resource 1): names,
// identifiers and the members of the dispatch and event interfaces with
// their DISPIDs and declared types. Registration and the dispatch adapter
// both read it, so a member is described in one place only.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation/Guid.h"
#include "platform/automation/Interfaces.h"

namespace tavi {

// Declared types of arguments and results.
enum class ParamKind { None, Short, Long, Text, Color };

struct MemberInfo {
    automation::DISPID id;
    const char* name;
    bool isProperty;     // a property (get and put) rather than a method
    ParamKind result;    // for a property: its type
    ParamKind argument;  // methods take at most one argument
    const char* argumentName;
};

struct EventInfo {
    automation::DISPID id;
    const char* name;
    ParamKind argument;
    const char* argumentName;
};

struct InterfaceInfo {
    automation::Guid iid;
    const char* name;
    const char* doc;
    bool hidden;
};

struct TypeLibraryInfo {
    automation::Guid libid;
    const char* name;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    const char* helpFile;
    const char* doc;
    bool controlLibrary;
    InterfaceInfo dispatch;
    std::span<const MemberInfo> members;
    InterfaceInfo events;
    std::span<const EventInfo> eventMembers;
    automation::Guid coclass;
    const char* coclassName;
};

// The type library of the given resource number; only 1 exists.
const TypeLibraryInfo* FindTypeLibraryResource(int resourceId);

const MemberInfo* FindMember(const TypeLibraryInfo& lib, automation::DISPID id);
const MemberInfo* FindMemberByName(const TypeLibraryInfo& lib, std::string_view name);
const EventInfo* FindEventByName(const TypeLibraryInfo& lib, std::string_view name);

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

// Events.
inline constexpr automation::DISPID PhoneNumberChanged = 1;
inline constexpr automation::DISPID StatusChanged = 2;
inline constexpr automation::DISPID DialedChar = 3;
inline constexpr automation::DISPID EventChanged = 4;
}  // namespace dispid

}  // namespace tavi
