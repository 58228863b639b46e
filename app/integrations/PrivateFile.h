#pragma once
#include <string>
#include <string_view>

// Who may read a file that the program saves.
enum class FileAccess {
    Usual,      // as every other save: an existing file keeps its mode, a new one gets 0666 less the umask
    OwnerOnly,  // mode 0600, from the moment the file exists
};

// Replaces the file's contents with `bytes` crash-safely, as
// WriteFileAtomically does (a temporary file "<file>.tmp.<pid>.<n>" beside it,
// synced, then renamed over the old one; a symbolic link is followed).
// With OwnerOnly the temporary file is created with mode 0600 before any byte
// goes into it, so that no other user can open it at any time, not even to
// read it later through an early descriptor. Throws std::system_error; on
// failure the old file is intact.
void WriteFileWithMode(const std::string& path, std::string_view bytes, FileAccess access);
