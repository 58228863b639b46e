/*
 * A fixed, read-only dispatch object for the property page: three names map to DISPIDs 1 to 3, and
 * Invoke answers a property get on them with a caption string or a size.
 */
#include "control/automation/module/TaviPropPage.h"

#include <new>
#include <string_view>

namespace tavi {

using namespace automation;

namespace {
constexpr DISPID kCaption = 1;
constexpr DISPID kWidth = 2;
constexpr DISPID kHeight = 3;
}  // namespace

// nothrow new turns an allocation failure into a null result; the object starts with one reference
// for the caller.
IUnknown* CreateTaviPropPage() { return new (std::nothrow) TaviPropPage(); }

HRESULT TaviPropPage::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t TaviPropPage::Release() {
    const std::uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT TaviPropPage::GetIDsOfNames(const char16_t* name, DISPID* id) {
    if (name == nullptr || id == nullptr) return E_POINTER;
    const std::u16string_view n(name);
    if (n == u"Caption") *id = kCaption;
    else if (n == u"Width") *id = kWidth;
    else if (n == u"Height") *id = kHeight;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
}

HRESULT TaviPropPage::Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant* result) {
    if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (id != kCaption && id != kWidth && id != kHeight) return DISP_E_MEMBERNOTFOUND;
    if (params.count != 0) return DISP_E_BADPARAMCOUNT;
    // With nowhere to put a value, the get still succeeds without allocating the caption.
    if (result == nullptr) return S_OK;
    // Caption is the only value that allocates, so only it can fail with E_OUTOFMEMORY; Width
    // gives 250 and Height 62.
    if (id == kCaption) {
        AutoString s = AllocAutoString(u"General");
        if (s == nullptr) return E_OUTOFMEMORY;
        *result = MakeString(s);
    } else {
        *result = MakeI2(id == kWidth ? std::int16_t{250} : std::int16_t{62});
    }
    return S_OK;
}

}  // namespace tavi
