#pragma once
// The object interfaces of the object model. Objects are reference
// counted: whoever receives an interface pointer from QueryInterface,
// CreateInstance or an out parameter owns one reference and calls Release.
// Objects may be used from the thread that created them only.

#include <cstdint>

#include "platform/objectmodel/Guid.h"
#include "platform/objectmodel/HResult.h"
#include "platform/objectmodel/Variant.h"

namespace automation {

using DISPID = std::int32_t;

class IUnknown {
public:
    // On success *out holds the asked interface with one reference added;
    // on failure it is null and the result is E_NOINTERFACE.
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// What Invoke is asked to do with a member.
enum DispatchFlags : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

// Arguments of one call, by position: args[0] is the first argument. The
// caller owns them; the callee only reads them.
struct DispParams {
    const Variant* args = nullptr;
    std::uint32_t count = 0;
};

class IDispatch : public IUnknown {
public:
    // The DISPID of a member or event by its name (exact spelling);
    // DISP_E_UNKNOWNNAME when there is none.
    virtual HRESULT GetIDsOfNames(const char16_t* name, DISPID* id) = 0;
    // Calls a member. Arguments are converted to the member's declared types
    // (DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW when they cannot be); a wrong
    // number of arguments gives DISP_E_BADPARAMCOUNT, an unknown member or a
    // flag the member does not take DISP_E_MEMBERNOTFOUND. The result (may
    // be null) receives the return value; a string result belongs to the
    // caller.
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant* result) = 0;
};

class IClassFactory : public IUnknown {
public:
    // outer must be null (no aggregation).
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    // Keeps the library loaded while locked, even without objects.
    virtual HRESULT LockServer(bool lock) = 0;
};

class IConnectionPoint;

class IConnectionPointContainer : public IUnknown {
public:
    // The connection point of an outgoing (event) interface.
    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) = 0;
};

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
    // Connects a sink: it must answer QueryInterface for the outgoing
    // interface with an IDispatch, whose Invoke then receives every event by
    // DISPID. The cookie identifies the connection for Unadvise.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

// The host side of a control's message queue: the descriptor becomes
// readable while a message or an expired timer waits, and DispatchMessages
// handles all that waits, on the calling (user-interface) thread.
class IMessagePump : public IUnknown {
public:
    virtual int MessageFd() = 0;
    virtual void DispatchMessages() = 0;
};

inline constexpr Guid IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IConnectionPointContainer = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IConnectionPoint = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IMessagePump = MakeGuid("{3C9E5B71-2F04-4D6A-8E1B-7A20C4D95F13}");

// Signature of a library's class-object lookup.
using GetClassObjectFn = HRESULT (*)(const Guid& clsid, const Guid& iid, void** out);
using CanUnloadNowFn = HRESULT (*)();
using RegisterServerFn = HRESULT (*)();

}  // namespace automation
