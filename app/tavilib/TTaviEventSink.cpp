/*
 * Serves as the control's event sink: it answers interface queries for itself, counts its own
 * references, maps the eight event names to their DISPIDs and passes each Invoke to the owning
 * TTavi's RouteEvent while an owner is attached. Anything thrown while routing is caught here and
 * sent to HandlerFailed.
 */
#include "app/tavilib/TTaviEventSink.h"

#include <exception>
#include <string_view>

#include "app/tavilib/TTavi.h"
#include "app/tavilib/TaviBinding.h"

namespace tavilib {

using namespace automation;

HRESULT TTaviEventSink::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // All three interfaces get the same IDispatch pointer, and each successful query adds a
    // reference the caller must release.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__DTaviEvents) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t TTaviEventSink::Release() {
    const std::uint32_t left = --refs_;
    // refs_ starts at 1, so the creator's reference counts; the last Release deletes the sink.
    if (left == 0) delete this;
    return left;
}

HRESULT TTaviEventSink::GetIDsOfNames(const char16_t* name, DISPID* id) {
    if (name == nullptr || id == nullptr) return E_POINTER;
    const std::u16string_view n(name);
    if (n == u"PhoneNumberChanged") *id = dispid::PhoneNumberChanged;
    else if (n == u"StatusChanged") *id = dispid::StatusChanged;
    else if (n == u"DialedChar") *id = dispid::DialedChar;
    else if (n == u"EventChanged") *id = dispid::EventChanged;
    else if (n == u"KeptCallArrived") *id = dispid::KeptCallArrived;
    else if (n == u"KeptCallsRead") *id = dispid::KeptCallsRead;
    else if (n == u"DialAnswered") *id = dispid::DialAnswered;
    else if (n == u"HangupAnswered") *id = dispid::HangupAnswered;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
}

HRESULT TTaviEventSink::Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant* result) {
    (void)flags;
    if (result != nullptr) ClearVariant(*result);
    if (params.count != 0 && params.args == nullptr) return E_POINTER;
    // After Detach an event is still answered with S_OK, but it is not routed.
    if (owner_ == nullptr) return S_OK;
    // The control called in from its dispatch: nothing may unwind into it.
    try {
        owner_->RouteEvent(id, params);
    } catch (...) {
        owner_->HandlerFailed(std::current_exception());
    }
    return S_OK;
}

}  // namespace tavilib
