/*
 * Resolves a class id to a live object step by step: the folder's registration file, the class's
 * section in it, its Library value, dlopen, DllGetClassObject, and then the factory's
 * CreateInstance. Each step that fails throws a message naming the class and the missing piece.
 * The result carries both the library handle and the created object.
 */
#include "app/tavilib/ControlLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/objectmodel/RegistrationFile.h"

namespace tavilib {

using namespace automation;

namespace {

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

}  // namespace

CreatedObject CreateRegisteredObject(const std::string& folder, const Guid& clsid, const std::string& className) {
    // An empty folder means the current directory, and a trailing '/' is added so file names can
    // be appended; for example, "/opt/x" becomes "/opt/x/" followed by the registration file name.
    std::string dir = folder.empty() ? std::string("./") : folder;
    if (dir.back() != '/') dir += '/';
    const std::string regPath = dir + std::string(kRegistrationFileName);
    const std::string classText = className + " " + ToString(clsid);

    if (::access(regPath.c_str(), F_OK) != 0)
        Fail(classText + " is not registered: the registration file " + regPath + " is missing");
    std::string error;
    const auto registration = RegistrationFile::Load(regPath, error);
    if (!registration) Fail(classText + " is not registered: " + error);
    const RegistrationSection* entry = registration->Find("CLSID " + ToString(clsid));
    if (entry == nullptr) Fail(classText + " is not registered in " + regPath);
    const std::string* library = entry->Find("Library");
    if (library == nullptr || library->empty())
        Fail(classText + " has no library in its registration in " + regPath);
    // A relative Library value is resolved against the folder; an absolute one is used as it
    // stands.
    const std::string libraryPath = library->front() == '/' ? *library : dir + *library;
    if (::access(libraryPath.c_str(), F_OK) != 0)
        Fail("the library " + libraryPath + " of " + classText + " is missing");

    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // rather than on a later call.
    void* handle = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        Fail("the library " + libraryPath + " of " + classText + " cannot be loaded: " + (why ? why : "unknown error"));
    }
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    CreatedObject created;
    // The handle goes into the result before the remaining checks, and the library stays loaded
    // whatever happens after this point.
    created.library = handle;
    if (getClassObject == nullptr) Fail("the library " + libraryPath + " has no entry point DllGetClassObject");

    void* raw = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, &raw);
    auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
    if (Failed(hr) || !factory)
        Fail("the library " + libraryPath + " does not provide " + classText + " (" + HResultText(hr) + ")");
    // raw is reset so that a failing CreateInstance which writes nothing cannot leave the factory
    // pointer in it to be adopted as the object.
    raw = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, &raw);
    created.object = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(raw));
    if (Failed(hr) || !created.object) Fail(classText + " could not be created (" + HResultText(hr) + ")");
    return created;
}

}  // namespace tavilib
