#pragma once
// The type library built into the control library (its resource 1): names,
// identifiers and the members of the dispatch and event interfaces with
// their DISPIDs and declared types. Registration and the dispatch adapter
// both read it, so a member is described in one place only.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/objectmodel/Guid.h"
#include "platform/objectmodel/Interfaces.h"
#include "control/automation/TaviInterface.h"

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
// A member beyond the type library (see TaviInterface.h), by number only.
const MemberInfo* FindExtensionMember(automation::DISPID id);
const MemberInfo* FindMemberByName(const TypeLibraryInfo& lib, std::string_view name);

}  // namespace tavi
