#pragma once
// The host's sink of the control's event interface: each event is handed by
// its DISPID to the wrapper it belongs to, as long as that wrapper lives. An
// exception from the wrapper's handler stops here and goes to the wrapper's
// error boundary; it never unwinds into the control.

#include "platform/objectmodel/Interfaces.h"

namespace tavilib {

class TTavi;

class TTaviEventSink final : public automation::IDispatch {
public:
    explicit TTaviEventSink(TTavi* owner) : owner_(owner) {}

    // The wrapper is going: later events are dropped.
    void Detach() { owner_ = nullptr; }

    automation::HRESULT QueryInterface(const automation::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override;

    automation::HRESULT GetIDsOfNames(const char16_t* name, automation::DISPID* id) override;
    automation::HRESULT Invoke(automation::DISPID id, std::uint16_t flags, const automation::DispParams& params,
                               automation::Variant* result) override;

private:
    ~TTaviEventSink() override = default;
    TTavi* owner_;
    std::uint32_t refs_ = 1;
};

}  // namespace tavilib
