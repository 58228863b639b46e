/*
 * Wraps a CTaviCtrl as an automation object and serves as its site. Invoke finds a member by
 * DISPID in the type library, falling back to the extension members. CallMember then converts the
 * single positional argument to the declared type, calls the control and packs its result. Text is
 * CP1252 on the control side and UTF-16 automation strings on the host side. Events run the other
 * way: the control calls the Fire methods, which wrap the value in a Variant and hand it to
 * EventConnections, and calls that can reach host handlers hold an extra reference.
 */
#include "control/automation/module/TaviControlObject.h"

#include <new>
#include <string>

#include "control/automation/TaviCtrl.h"
#include "control/automation/module/TaviIds.h"
#include "platform/objectmodel/Cp1252.h"

namespace tavi {

using namespace automation;

namespace {

// Gives the Variant type each argument kind is converted to before the call: Short to I2, Long and
// Color to I4, Text to a string. None takes no argument and maps to Empty.
VarType StorageOf(ParamKind kind) {
    switch (kind) {
        case ParamKind::Short: return VarType::I2;
        case ParamKind::Long:
        case ParamKind::Color: return VarType::I4;
        case ParamKind::Text: return VarType::String;
        case ParamKind::None: break;
    }
    return VarType::Empty;
}

// A text result as a new automation string for the caller.
HRESULT TextResult(const std::string& text, Variant& result) {
    // Widens the control's CP1252 text to UTF-16 and allocates it as an automation string; the
    // caller of Invoke receives it inside result.
    AutoString s = AllocAutoString(Cp1252ToUtf16(text));
    if (s == nullptr) return E_OUTOFMEMORY;
    result = MakeString(s);
    return S_OK;
}

// One reference to the object for the length of a call: a handler run during
// the call may drop the host's last one, and the reference must go again
// however the call ends, an exception from a host's handler included.
class HoldForCall {
public:
    explicit HoldForCall(TaviControlObject& object) : object_(object) { object_.AddRef(); }
    ~HoldForCall() { object_.Release(); }
    HoldForCall(const HoldForCall&) = delete;
    HoldForCall& operator=(const HoldForCall&) = delete;

private:
    TaviControlObject& object_;
};

}  // namespace

// FindTypeLibraryResource(1) returns the built-in table, so the reference binds to it. The control
// is built last and receives this object as its site.
TaviControlObject::TaviControlObject()
    : typeLib_(*FindTypeLibraryResource(1)),
      connections_(DIID__DTaviEvents),
      ctrl_(std::make_unique<CTaviCtrl>(this)) {}

TaviControlObject::~TaviControlObject() {
    // The control goes first: destroying it disconnects the device link, and
    // it may still reach its site while doing so.
    ctrl_.reset();
    connections_.Clear();
}

IUnknown* CreateTaviControlObject() {
    try {
        // The cast picks the IDispatch base, the same pointer QueryInterface returns for
        // IID_IUnknown, so the object keeps one identity. A std::bad_alloc from allocating the
        // object or its control becomes a null result; the count starts at 1 for the caller.
        return static_cast<IDispatch*>(new TaviControlObject());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HRESULT TaviControlObject::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // The dispatch interface answers to IUnknown, IDispatch and _DTavi alike; each successful
    // answer adds one reference for the caller.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__DTavi) {
        *out = static_cast<IDispatch*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
    } else if (iid == IID_IMessagePump) {
        *out = static_cast<IMessagePump*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

std::uint32_t TaviControlObject::Release() {
    const std::uint32_t left = refs_.Drop();
    // Drop returns the count after the decrement, so the object deletes itself once, when the last
    // reference goes. The count is returned from a local because this is gone by then.
    if (left == 0) delete this;
    return left;
}

HRESULT TaviControlObject::GetIDsOfNames(const char16_t* name, DISPID* id) {
    if (name == nullptr || id == nullptr) return E_POINTER;
    const std::string narrow = Utf16ToCp1252(std::u16string_view(name));
    // Narrows the UTF-16 name to CP1252 and compares it exactly with the _DTavi member names;
    // extension members are reachable only by DISPID, never by name.
    const MemberInfo* member = FindMemberByName(typeLib_, narrow);
    if (member == nullptr) return DISP_E_UNKNOWNNAME;
    *id = member->id;
    return S_OK;
}

HRESULT TaviControlObject::Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant* result) {
    if (params.count != 0 && params.args == nullptr) return E_POINTER;
    const MemberInfo* member = FindMember(typeLib_, id);
    if (member == nullptr) member = FindExtensionMember(id);
    if (member == nullptr) return DISP_E_MEMBERNOTFOUND;

    const HoldForCall hold(*this);
    Variant value;
    const HRESULT hr = CallMember(*member, flags, params, value);
    // The value goes to the caller only on success with a result pointer; otherwise it is cleared
    // so an allocated string is not left behind.
    if (Succeeded(hr) && result != nullptr) *result = value;
    else ClearVariant(value);
    return hr;
}

HRESULT TaviControlObject::CallMember(const MemberInfo& member, std::uint16_t flags, const DispParams& params,
                                      Variant& result) {
    if (member.isProperty) {
        // BackColor, the one stock property: OLE_COLOR carried as a 32-bit value.
        if ((flags & DISPATCH_PROPERTYPUT) != 0) {
            // When both put and get flags are set, the put wins, and it needs exactly one
            // argument, the new color.
            if (params.count != 1) return DISP_E_BADPARAMCOUNT;
            Variant color;
            const HRESULT hr = ChangeVariantType(color, params.args[0], VarType::I4);
            if (Failed(hr)) return hr;
            ctrl_->SetBackColor(static_cast<std::uint32_t>(color.i4));
            SetModifiedFlag();
            return S_OK;
        }
        if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
        if (params.count != 0) return DISP_E_BADPARAMCOUNT;
        result = MakeI4(static_cast<std::int32_t>(ctrl_->BackColor()));
        return S_OK;
    }

    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    // Methods take either no argument or exactly one, by the member's declared kind; a Dial with
    // zero or two arguments gets DISP_E_BADPARAMCOUNT.
    const std::uint32_t expected = member.argument == ParamKind::None ? 0 : 1;
    if (params.count != expected) return DISP_E_BADPARAMCOUNT;

    VariantValue argument;
    if (expected == 1) {
        const HRESULT hr = ChangeVariantType(*argument.Out(), params.args[0], StorageOf(member.argument));
        if (Failed(hr)) return hr;
    }
    // The call index is read only for Short arguments and the text only for Text arguments, so a
    // case whose member takes neither sees 0 or an empty string.
    const std::int16_t index = member.argument == ParamKind::Short ? argument.Get().i2 : std::int16_t{0};
    const std::string text =
        member.argument == ParamKind::Text ? Utf16ToCp1252(AutoStringView(argument.Get().str)) : std::string();

    switch (member.id) {
        case dispid::Hangup: result = MakeI2(ctrl_->Hangup()); break;
        case dispid::Dial: result = MakeI4(ctrl_->Dial(text.c_str())); break;
        case dispid::Connect: result = MakeI2(ctrl_->Connect(text.c_str())); break;
        case dispid::Disconnect: result = MakeI2(ctrl_->Disconnect()); break;
        case dispid::Status: result = MakeI2(ctrl_->Status()); break;
        case dispid::ComPort: return TextResult(ctrl_->ComPort(), result);
        case dispid::CallTime: return TextResult(ctrl_->CallTime(index), result);
        case dispid::PhoneNumber: return TextResult(ctrl_->PhoneNumber(index), result);
        case dispid::CallName: return TextResult(ctrl_->CallName(index), result);
        case dispid::CallNoName: return TextResult(ctrl_->CallNoName(index), result);
        case dispid::CallMessagesNumber: return TextResult(ctrl_->CallMessagesNumber(index), result);
        case dispid::GetMissedCalls: result = MakeI2(ctrl_->GetMissedCalls()); break;
        case dispid::MissedCalls: result = MakeI2(ctrl_->MissedCalls()); break;
        case dispid::MissedLost: result = MakeI2(ctrl_->MissedLost()); break;
        case dispid::MissedOutgoing: result = MakeI2(ctrl_->MissedOutgoing()); break;
        case dispid::MissedIncoming: result = MakeI2(ctrl_->MissedIncoming()); break;
        case dispid::IsBusy: result = MakeI2(ctrl_->IsBusy()); break;
        case dispid::AboutBox: ctrl_->AboutBox(); break;
        case dispid::DroppedFrames: result = MakeI4(ctrl_->DroppedFrames()); break;
        case dispid::TakeDeviceError: {
            const auto error = ctrl_->TakeDeviceError();
            // Without a pending device error the result is an empty string, not an empty Variant.
            return TextResult(error ? DescribeDeviceError(*error) : std::string(), result);
        }
        default: return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
}

HRESULT TaviControlObject::FindConnectionPoint(const Guid& iid, IConnectionPoint** out) {
    if (out == nullptr) return E_POINTER;
    // Only the event interface has a connection point, and that connection point is this object
    // itself.
    if (iid != connections_.EventsIid()) {
        *out = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT TaviControlObject::GetConnectionInterface(Guid* iid) {
    if (iid == nullptr) return E_POINTER;
    *iid = connections_.EventsIid();
    return S_OK;
}

HRESULT TaviControlObject::Advise(IUnknown* sink, std::uint32_t* cookie) { return connections_.Advise(sink, cookie); }

HRESULT TaviControlObject::Unadvise(std::uint32_t cookie) { return connections_.Unadvise(cookie); }

int TaviControlObject::MessageFd() { return ctrl_->MessageFd(); }

void TaviControlObject::DispatchMessages() {
    // The control's messages can fire events, so the same hold as Invoke keeps the object alive
    // until dispatching returns.
    const HoldForCall hold(*this);
    ctrl_->DispatchMessages();
}

void TaviControlObject::FireText(DISPID id, const char* text) {
    // The string is lent to the sinks for the call and freed here afterwards.
    AutoStringOwner lent(AllocAutoString(Cp1252ToUtf16(text == nullptr ? "" : text)));
    if (lent.Get() == nullptr) return;  // out of memory: the event cannot be carried
    Variant argument = MakeString(lent.Get());
    connections_.Fire(id, argument);
}

void TaviControlObject::FireShort(DISPID id, std::int16_t value) { connections_.Fire(id, MakeI2(value)); }

void TaviControlObject::FirePhoneNumberChanged(const char* phoneNumber) {
    FireText(dispid::PhoneNumberChanged, phoneNumber);
}
void TaviControlObject::FireStatusChanged(std::int16_t status) { FireShort(dispid::StatusChanged, status); }
void TaviControlObject::FireDialedChar(const char* dialedChar) { FireText(dispid::DialedChar, dialedChar); }
void TaviControlObject::FireEventChanged(std::int16_t eventCode) { FireShort(dispid::EventChanged, eventCode); }
void TaviControlObject::FireKeptCallArrived(std::int16_t slot) { FireShort(dispid::KeptCallArrived, slot); }
void TaviControlObject::FireKeptCallsRead(std::int16_t result) { FireShort(dispid::KeptCallsRead, result); }
void TaviControlObject::FireDialAnswered(std::int16_t answer) { FireShort(dispid::DialAnswered, answer); }
void TaviControlObject::FireHangupAnswered(std::int16_t answer) { FireShort(dispid::HangupAnswered, answer); }

// Without a container there is no view to redraw: a host paints the icon the
// control names (CurrentIconId) whenever it draws.
void TaviControlObject::InvalidateControl() {}

// The control reports each change of its state; no host of this program
// saves a control's state, so there is nothing to mark.
void TaviControlObject::SetModifiedFlag() {}

}  // namespace tavi
