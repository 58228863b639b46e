#pragma once
// The control's one property page, "General": an empty child page of
// 250 x 62 dialog units that exchanges no properties. A host with a window
// system reads its caption and size through the dispatch interface
// (DISPIDs 1 Caption, 2 Width, 3 Height) and shows an empty page.

#include "control/automation/module/ModuleState.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavi {

class TaviPropPage final : public automation::IDispatch {
public:
    automation::HRESULT QueryInterface(const automation::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;

    automation::HRESULT GetIDsOfNames(const char16_t* name, automation::DISPID* id) override;
    automation::HRESULT Invoke(automation::DISPID id, std::uint16_t flags, const automation::DispParams& params,
                               automation::Variant* result) override;

private:
    ~TaviPropPage() override = default;
    ObjectRefCount refs_;
};

automation::IUnknown* CreateTaviPropPage();

}  // namespace tavi
