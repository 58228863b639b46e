// regtavi: registers or unregisters an automation control library in the
// registration file of the library's own folder, by calling the library's
// DllRegisterServer or DllUnregisterServer.
//
//   regtavi LIBRARY       register
//   regtavi -u LIBRARY    unregister
//
// Prints one line saying what happened; exit code 0 on success, 1 when the
// library cannot be loaded or its entry point fails, 2 on a usage error.

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/objectmodel/Interfaces.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regtavi [-u] LIBRARY\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) unregister = true;
        else if (library == nullptr) library = argv[i];
        else return Usage();
    }
    if (library == nullptr) return Usage();

    // dlopen would look a bare name up in the system's library folders.
    char resolved[PATH_MAX];
    if (::realpath(library, resolved) == nullptr) {
        std::printf("regtavi: %s: %s\n", library, std::strerror(errno));
        return 1;
    }
    void* handle = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::printf("regtavi: cannot load %s: %s\n", resolved, ::dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<automation::RegisterServerFn>(::dlsym(handle, entry));
    if (fn == nullptr) {
        std::printf("regtavi: %s has no entry point %s\n", resolved, entry);
        ::dlclose(handle);
        return 1;
    }
    const automation::HRESULT hr = fn();
    ::dlclose(handle);
    if (automation::Failed(hr)) {
        std::printf("regtavi: %s in %s failed with 0x%08X\n", entry, resolved, static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("regtavi: %s in %s succeeded\n", entry, resolved);
    return 0;
}
