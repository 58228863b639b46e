#pragma once
// Class factory of one class of the library: makes a new object per request
// and hands out the asked interface.

#include "control/automation/module/ModuleState.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavi {

class ClassFactory final : public automation::IClassFactory {
public:
    // Makes a new object with one reference, or null when out of memory.
    using CreateFn = automation::IUnknown* (*)();

    explicit ClassFactory(CreateFn create) : create_(create) {}

    automation::HRESULT QueryInterface(const automation::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;

    automation::HRESULT CreateInstance(automation::IUnknown* outer, const automation::Guid& iid,
                                       void** out) override;
    automation::HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory() override = default;

    ObjectRefCount refs_;
    CreateFn create_;
};

// The library's class-object lookup: a factory for the control or the
// property page class.
automation::HRESULT GetClassObject(const automation::Guid& clsid, const automation::Guid& iid, void** out);

}  // namespace tavi
