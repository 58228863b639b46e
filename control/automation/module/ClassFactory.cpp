/*
 * Serves the library's class objects: GetClassObject chooses the creation function for the control
 * or the property page by class identifier, wraps it in a new ClassFactory and hands out the asked
 * interface. CreateInstance then calls that function once per request. Both paths query the new
 * object for the caller's interface and then release their own reference, so only the caller's
 * reference remains.
 */
#include "control/automation/module/ClassFactory.h"

#include <new>

#include "control/automation/module/TaviControlObject.h"
#include "control/automation/module/TaviIds.h"
#include "control/automation/module/TaviPropPage.h"

namespace tavi {

using namespace automation;

HRESULT ClassFactory::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t ClassFactory::Release() {
    const std::uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Aggregation is refused before any object is made.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IUnknown* object = create_();
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    // Drops the creation reference; if QueryInterface failed, this was the object's only
    // reference.
    object->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(bool lock) {
    ModuleLock(lock);
    return S_OK;
}

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    ClassFactory::CreateFn create = nullptr;
    if (clsid == CLSID_Tavi) create = &CreateTaviControlObject;
    else if (clsid == CLSID_TaviPropPage) create = &CreateTaviPropPage;
    else return CLASS_E_CLASSNOTAVAILABLE;

    // The nothrow form turns exhaustion into E_OUTOFMEMORY rather than an exception.
    auto* factory = new (std::nothrow) ClassFactory(create);
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

}  // namespace tavi
