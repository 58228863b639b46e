/*
 * Registers and unregisters the control by editing the registration file in the library's folder.
 * Each public call looks up type library resource 1, then runs two separate read-change-write
 * passes through Update. The first pass handles the type library and its two interfaces; the
 * second handles the control class, its ProgID and the property page class. Each pass loads and
 * saves the whole file, so the second pass sees what the first wrote. A failure in the second pass
 * leaves the first pass's changes saved.
 */
#include "control/automation/module/Registration.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "control/automation/module/TaviIds.h"
#include "control/automation/module/TypeLibrary.h"
#include "platform/objectmodel/RegistrationFile.h"

namespace tavi {

using namespace automation;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Joins major and minor with a dot: 1 and 0 give "1.0", the same text RemoveTypeLibrary compares
// against.
std::string VersionText(const TypeLibraryInfo& lib) {
    return std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion);
}

std::string HexText(unsigned value) {
    char buffer[16];
    // Writes upper-case hex with a 0x prefix: kControlMiscStatus 0x20191 gives "0x20191". Sixteen
    // bytes hold the longest 32-bit value, "0xFFFFFFFF", plus its terminator.
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

// Reads the folder's registration file, applies change, writes it back.
bool Update(const std::string& libraryPath, const std::function<void(RegistrationFile&)>& change) {
    const std::string path = FolderOf(libraryPath) + std::string(kRegistrationFileName);
    std::string error;
    auto file = RegistrationFile::Load(path, error);
    // A file that cannot be loaded stops the pass before change runs; the error text is dropped
    // and only false comes back.
    if (!file) return false;
    change(*file);
    return file->Save(path, error);
}

std::string FileName(const std::string& path) {
    // Keeps everything after the last slash: "/opt/tavi/libtavi.so" gives "libtavi.so". A path
    // without a slash comes back whole, and one ending in a slash gives an empty name, which
    // RegisterServer refuses.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AddTypeLibrary(RegistrationFile& file, const TypeLibraryInfo& lib, const std::string& library) {
    const std::string libid = ToString(lib.libid);
    file.Set("TypeLib " + libid, Values{{"Version", VersionText(lib)},
                                        {"Name", lib.name},
                                        {"Doc", lib.doc},
                                        {"HelpFile", lib.helpFile},
                                        {"Flags", lib.controlLibrary ? "control" : ""},
                                        {"Library", library}});
    // The dispatch and event interfaces each get an entry tied back to the type library by libid
    // and version. Hidden is written only for an interface flagged hidden, which in resource 1 is
    // the dispatch interface.
    for (const InterfaceInfo* iface : {&lib.dispatch, &lib.events}) {
        Values values{{"Name", iface->name}, {"Doc", iface->doc}, {"TypeLib", libid}, {"Version", VersionText(lib)}};
        if (iface->hidden) values.emplace_back("Hidden", "1");
        file.Set("Interface " + ToString(iface->iid), std::move(values));
    }
}

void RemoveTypeLibrary(RegistrationFile& file, const TypeLibraryInfo& lib) {
    const std::string section = "TypeLib " + ToString(lib.libid);
    const RegistrationSection* entry = file.Find(section);
    if (entry == nullptr) return;
    // Only version 1.0 is ours to remove.
    const std::string* version = entry->Find("Version");
    // A missing or different Version value leaves the type library and both interface entries in
    // place.
    if (version == nullptr || *version != VersionText(lib)) return;
    file.Remove(section);
    file.Remove("Interface " + ToString(lib.dispatch.iid));
    file.Remove("Interface " + ToString(lib.events.iid));
}

void AddClasses(RegistrationFile& file, const TypeLibraryInfo& lib, const std::string& library) {
    const std::string clsid = ToString(CLSID_Tavi);
    // The toolbox bitmap is named as the library file plus a resource number, e.g. "libtavi.so,1",
    // using the same relative file name as the Library value.
    file.Set("CLSID " + clsid, Values{{"Name", kControlTypeName},
                                      {"Library", library},
                                      {"ThreadingModel", "Apartment"},
                                      {"ProgID", kControlProgId},
                                      {"Control", "1"},
                                      {"MiscStatus", HexText(kControlMiscStatus)},
                                      {"ToolboxBitmap", library + "," + std::to_string(kToolboxBitmapResource)},
                                      {"TypeLib", ToString(lib.libid)},
                                      {"Version", VersionText(lib)}});
    file.Set(std::string("ProgID ") + kControlProgId, Values{{"Name", kControlTypeName}, {"CLSID", clsid}});
    file.Set("CLSID " + ToString(CLSID_TaviPropPage),
             Values{{"Name", kPropPageTypeName}, {"Library", library}, {"ThreadingModel", "Apartment"}});
}

void RemoveClasses(RegistrationFile& file) {
    file.Remove("CLSID " + ToString(CLSID_Tavi));
    file.Remove(std::string("ProgID ") + kControlProgId);
    file.Remove("CLSID " + ToString(CLSID_TaviPropPage));
}

}  // namespace

HRESULT RegisterServer(const std::string& libraryPath) {
    const TypeLibraryInfo* lib = FindTypeLibraryResource(1);
    const std::string library = FileName(libraryPath);
    if (lib == nullptr || library.empty()) return SELFREG_E_TYPELIB;
    if (!Update(libraryPath, [&](RegistrationFile& f) { AddTypeLibrary(f, *lib, library); })) return SELFREG_E_TYPELIB;
    if (!Update(libraryPath, [&](RegistrationFile& f) { AddClasses(f, *lib, library); })) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT UnregisterServer(const std::string& libraryPath) {
    const TypeLibraryInfo* lib = FindTypeLibraryResource(1);
    if (lib == nullptr || libraryPath.empty()) return SELFREG_E_TYPELIB;
    if (!Update(libraryPath, [&](RegistrationFile& f) { RemoveTypeLibrary(f, *lib); })) return SELFREG_E_TYPELIB;
    if (!Update(libraryPath, [](RegistrationFile& f) { RemoveClasses(f); })) return SELFREG_E_CLASS;
    return S_OK;
}

std::string ThisLibraryPath() {
    Dl_info info{};
    // dladdr on one of this library's own functions names the shared object that holds it;
    // realpath then resolves links and relative parts.
    if (::dladdr(reinterpret_cast<void*>(&ThisLibraryPath), &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr) return {};
    return resolved;
}

}  // namespace tavi
