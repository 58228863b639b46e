/*
 * Wraps process::ProgramFolder and turns its empty result into an exception, so callers only ever
 * receive a non-empty folder.
 */
#include "app/tavilib/ProgramFolder.h"

#include <stdexcept>

#include "platform/process/ProgramFolder.h"

namespace tavilib {

std::string ProgramFolder() {
    std::string folder = process::ProgramFolder();
    if (folder.empty()) throw std::runtime_error("cannot find the program's folder (/proc/self/exe)");
    return folder;
}

}  // namespace tavilib
