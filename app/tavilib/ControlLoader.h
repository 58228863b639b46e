#pragma once
// Creates an automation object the way a host does: look its class up in the
// registration file of a folder, load the library recorded there, ask the
// library for the class factory and let it make the object.

#include <string>

#include "platform/objectmodel/ComPtr.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavilib {

struct CreatedObject {
    // The library stays loaded until the process ends: threads it started
    // (the serial port's) may still be running their last instructions
    // after the object has gone, so unloading it is never safe to time.
    void* library = nullptr;
    automation::ComPtr<automation::IUnknown> object;
};

// Throws std::runtime_error naming what is missing: the registration file,
// the class's entry in it, the library file, its entry point, or the class in
// the library. className is used in those messages ("Tavi Control").
CreatedObject CreateRegisteredObject(const std::string& folder, const automation::Guid& clsid,
                                     const std::string& className);

}  // namespace tavilib
