#pragma once
#include <string>

namespace tavilib {

// Folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

}  // namespace tavilib
