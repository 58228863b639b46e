#pragma once
// Self-registration of the control library. The registration file
// (automation.reg, format in platform/objectmodel/RegistrationFile.h) lives in
// the folder of the library being registered: regtavi writes it beside
// libtavi.so, and hosts read it from their own program folder, which holds
// the library too. The library is recorded by file name, relative to that
// folder, so a program folder stays valid when it is moved.

#include <string>

#include "platform/objectmodel/HResult.h"

namespace tavi {

// Writes the type library entries (from resource 1), then both classes.
// S_OK; SELFREG_E_TYPELIB when the type library step fails; SELFREG_E_CLASS
// when the class step fails.
automation::HRESULT RegisterServer(const std::string& libraryPath);

// Removes the type library (version 1.0) and its interfaces, then both
// classes (CLSID and ProgID of the control, CLSID of the property page).
// Entries that are already gone count as removed. Same results.
automation::HRESULT UnregisterServer(const std::string& libraryPath);

// The full path of the library this code is linked into (from dladdr,
// with symbolic links resolved), or empty when it cannot be found.
std::string ThisLibraryPath();

}  // namespace tavi
