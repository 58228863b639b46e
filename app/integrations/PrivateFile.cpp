/*
 * Writes a file either through WriteFileAtomically or, for owner-only access, through its own
 * path. That path resolves a symbolic link to its target and creates a fresh temporary file beside
 * it, exclusively and with mode 0600. The temporary file is then filled, synced, closed and
 * renamed over the target, and finally the folder is synced. A failure before the rename closes
 * and unlinks the temporary file and rethrows as std::system_error.
 */
#include "app/integrations/PrivateFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "app/files/FileIo.h"

namespace {

[[noreturn]] void ThrowErrno(int err, const char* what) {
    throw std::system_error(err, std::generic_category(), what);
}

// A path that is no symbolic link, or whose link cannot be resolved, comes back unchanged; a
// resolved link makes the rename replace its target, not the link.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take fewer bytes than asked; the loop moves past what went out and retries after
// EINTR.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno, "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::atomic<unsigned> tempCounter{0};

void WriteOwnerOnly(const std::string& path, std::string_view bytes) {
    const std::string target = ResolveTarget(path);
    std::string temp;
    int fd = -1;
    // O_EXCL makes open fail on a name that exists; up to 100 names are tried, each with the next
    // counter value, and any other error ends the attempts at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(tempCounter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) ThrowErrno(errno, "open");
    }
    if (fd < 0) ThrowErrno(EEXIST, "open");
    try {
        // The umask can only take bits away from 0600; set it exactly, so
        // that the owner can still write the file next time.
        if (::fchmod(fd, 0600) != 0) ThrowErrno(errno, "fchmod");
        WriteAll(fd, bytes);
        if (::fsync(fd) != 0) ThrowErrno(errno, "fsync");
        // fd is set to -1 before close, so a failing close is not followed by a second close in
        // the catch block.
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0) ThrowErrno(errno, "close");
        if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno(errno, "rename");
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // Makes the rename durable; a folder that cannot be synced is no error,
    // the new file is in place already.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

}  // namespace

void WriteFileWithMode(const std::string& path, std::string_view bytes, FileAccess access) {
    if (access == FileAccess::Usual) {
        WriteFileAtomically(path, bytes);
    } else {
        WriteOwnerOnly(path, bytes);
    }
}
