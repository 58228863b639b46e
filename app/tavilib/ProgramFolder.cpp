#include "app/tavilib/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace tavilib {

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) throw std::runtime_error("cannot find the program's folder (/proc/self/exe)");
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace tavilib
