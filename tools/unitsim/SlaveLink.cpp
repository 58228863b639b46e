/*
 * Puts a symbolic link at path_ pointing to target_, removing only a symbolic link already there;
 * the destructor removes it only while it still reads back as target_.
 */
#include "tools/unitsim/SlaveLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace unitsim {

SlaveLink::SlaveLink(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target)) {
    struct stat st {};
    // lstat examines the link itself, so a dangling link is found and replaced too.
    if (lstat(path_.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            throw std::runtime_error(path_ + " exists and is not a symbolic link; not replacing it");
        }
        if (unlink(path_.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "unlink " + path_);
    }
    if (symlink(target_.c_str(), path_.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "symlink " + path_);
    }
}

SlaveLink::~SlaveLink() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path_.c_str(), buffer, sizeof buffer);
    // readlink writes no terminating NUL, so the text is built from its length n; only an exact
    // match with target_ is removed.
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target_) unlink(path_.c_str());
}

}  // namespace unitsim
