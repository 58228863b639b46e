#pragma once
// The automation object around CTaviCtrl: its dispatch interface (members
// called by DISPID with positional arguments, converted to the declared
// types), the connection point of its event interface, and the message pump
// through which the host runs the control's window. It is also the control's
// site: the control fires its events through it.

#include <memory>

#include "control/automation/ControlSite.h"
#include "control/automation/module/EventConnections.h"
#include "control/automation/module/ModuleState.h"
#include "control/automation/module/TypeLibrary.h"
#include "platform/objectmodel/Interfaces.h"

class CTaviCtrl;

namespace tavi {

class TaviControlObject final : public automation::IDispatch,
                                public automation::IConnectionPointContainer,
                                public automation::IConnectionPoint,
                                public automation::IMessagePump,
                                public ControlSite {
public:
    TaviControlObject();

    // IUnknown (shared by every interface of the object)
    automation::HRESULT QueryInterface(const automation::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;

    // IDispatch
    automation::HRESULT GetIDsOfNames(const char16_t* name, automation::DISPID* id) override;
    automation::HRESULT Invoke(automation::DISPID id, std::uint16_t flags, const automation::DispParams& params,
                               automation::Variant* result) override;

    // IConnectionPointContainer / IConnectionPoint (the event interface only)
    automation::HRESULT FindConnectionPoint(const automation::Guid& iid, automation::IConnectionPoint** out) override;
    automation::HRESULT GetConnectionInterface(automation::Guid* iid) override;
    automation::HRESULT Advise(automation::IUnknown* sink, std::uint32_t* cookie) override;
    automation::HRESULT Unadvise(std::uint32_t cookie) override;

    // IMessagePump
    int MessageFd() override;
    void DispatchMessages() override;

    // ControlSite: event texts go out as automation strings lent for the call.
    void FirePhoneNumberChanged(const char* phoneNumber) override;
    void FireStatusChanged(std::int16_t status) override;
    void FireDialedChar(const char* dialedChar) override;
    void FireEventChanged(std::int16_t eventCode) override;
    void FireKeptCallArrived(std::int16_t slot) override;
    void FireKeptCallsRead(std::int16_t result) override;
    void FireDialAnswered(std::int16_t answer) override;
    void FireHangupAnswered(std::int16_t answer) override;
    void InvalidateControl() override;
    void SetModifiedFlag() override;


private:
    ~TaviControlObject() override;

    automation::HRESULT CallMember(const MemberInfo& member, std::uint16_t flags,
                                   const automation::DispParams& params, automation::Variant& result);
    void FireText(automation::DISPID id, const char* text);
    void FireShort(automation::DISPID id, std::int16_t value);

    ObjectRefCount refs_;
    const TypeLibraryInfo& typeLib_;
    EventConnections connections_;
    std::unique_ptr<CTaviCtrl> ctrl_;
};

// For the class factory: a new control object with one reference, or null.
automation::IUnknown* CreateTaviControlObject();

}  // namespace tavi
