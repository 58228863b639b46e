#pragma once
// The folder of the running program, worked out in this one place for the
// control (which finds its port names there) and the program (which keeps
// its files there). Header-only, like the rest of platform/, so that the
// control library and its hosts each carry their own copy.

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <string>

namespace process {

// With a trailing '/'; empty when the system does not tell.
inline std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    folder.resize(slash + 1);
    return folder;
}

}  // namespace process
