#pragma once
#include <string>

namespace tavilib {

// Folder of the running executable, with a trailing '/' (process::ProgramFolder);
// throws std::runtime_error when the system does not tell, since the program
// cannot find its files without it.
std::string ProgramFolder();

}  // namespace tavilib
