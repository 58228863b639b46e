#pragma once
// A complete program folder in a temporary place: the executable, the
// control library with its registration and the hook pictures, copied from
// the build tree's program folder, as a user would copy it elsewhere.
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace testsupport {

class ProgramFolderCopy {
public:
    // Copies every file of a program folder except the ones named in `leaveOut`.
    explicit ProgramFolderCopy(const std::vector<std::string>& leaveOut = {});

    const std::string& Path() const { return folder_.Path(); }
    std::string File(const std::string& name) const { return folder_.File(name); }
    std::string Write(const std::string& name, const std::string& contents) const {
        return folder_.Write(name, contents);
    }
    std::string Executable() const { return File("BrisaRinglore"); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    TempFolder folder_;
};

}  // namespace testsupport
