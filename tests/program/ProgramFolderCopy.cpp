/*
 * Copies each listed program file from the build tree's program folder into a temporary folder,
 * skipping names in leaveOut, and lists that folder's entries by name.
 */
#include "tests/program/ProgramFolderCopy.h"

#include <algorithm>
#include <filesystem>

namespace testsupport {

namespace {

const char* const kProgramFiles[] = {"BrisaRinglore", "libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"};

}  // namespace

ProgramFolderCopy::ProgramFolderCopy(const std::vector<std::string>& leaveOut) {
    for (const char* name : kProgramFiles) {
        if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) continue;
        std::filesystem::copy_file(std::string(BR_PROGRAM_DIR) + "/" + name, folder_.File(name));
    }
}

std::vector<std::string> ProgramFolderCopy::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets two listings taken at different times be
    // compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
