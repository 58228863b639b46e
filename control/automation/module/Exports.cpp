// The four entry points of libtavi.so, with C linkage. Every other symbol of
// the library stays hidden (see exports.map).

#include "control/automation/module/ClassFactory.h"
#include "control/automation/module/ModuleState.h"
#include "control/automation/module/Registration.h"

#define TAVI_EXPORT extern "C" __attribute__((visibility("default")))

using automation::Guid;
using automation::HRESULT;

TAVI_EXPORT HRESULT DllRegisterServer() {
    const std::string library = tavi::ThisLibraryPath();
    if (library.empty()) return automation::SELFREG_E_TYPELIB;
    return tavi::RegisterServer(library);
}

TAVI_EXPORT HRESULT DllUnregisterServer() {
    const std::string library = tavi::ThisLibraryPath();
    if (library.empty()) return automation::SELFREG_E_TYPELIB;
    return tavi::UnregisterServer(library);
}

TAVI_EXPORT HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** out) {
    return tavi::GetClassObject(clsid, iid, out);
}

TAVI_EXPORT HRESULT DllCanUnloadNow() { return tavi::ModuleCanUnload() ? automation::S_OK : automation::S_FALSE; }
