#pragma once
// Creates an automation object the way a host does: look its class up in the
// registration file of a folder, load the library recorded there, ask the
// library for the class factory and let it make the object.

#include <string>

#include "platform/automation/ComPtr.h"
#include "platform/automation/Interfaces.h"

namespace tavilib {

// A loaded library; unloaded when it goes, if the library agrees that nothing
// of it is in use any more.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    LoadedLibrary(void* handle, automation::CanUnloadNowFn canUnload) : handle_(handle), canUnload_(canUnload) {}
    ~LoadedLibrary();
    LoadedLibrary(LoadedLibrary&& other) noexcept;
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

private:
    void Unload();
    void* handle_ = nullptr;
    automation::CanUnloadNowFn canUnload_ = nullptr;
};

struct CreatedObject {
    LoadedLibrary library;  // declared first: outlives the object
    automation::ComPtr<automation::IUnknown> object;
};

// Throws std::runtime_error naming what is missing: the registration file,
// the class's entry in it, the library file, its entry point, or the class in
// the library. className is used in those messages ("Tavi Control").
CreatedObject CreateRegisteredObject(const std::string& folder, const automation::Guid& clsid,
                                     const std::string& className);

}  // namespace tavilib
