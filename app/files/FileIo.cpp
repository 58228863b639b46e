#include "app/files/FileIo.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { const int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_;
};

// The file to replace: the target of a symbolic link, otherwise the path.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

void WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno, "write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::atomic<unsigned> tempCounter{0};

constexpr const char* kTempInfix = ".tmp.";

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename in `folder` durable. The file's own bytes were synced
// before the rename; without this a power cut may still bring back the old
// name. Errors are not reported: the new file is already in place, and some
// file systems cannot sync a folder at all (EINVAL).
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The process id in a temporary file's name suffix "<pid>.<n>", or 0.
pid_t WriterOf(std::string_view suffix) {
    const std::size_t dot = suffix.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == suffix.size() || dot > 9) return 0;
    const auto allDigits = [](std::string_view digits) {
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    if (!allDigits(suffix.substr(0, dot)) || !allDigits(suffix.substr(dot + 1))) return 0;
    return static_cast<pid_t>(std::stol(std::string(suffix.substr(0, dot))));
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ReadFileBytes(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowErrno(errno, "open");
    std::string bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno, "read");
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, FileAccess access) {
    WriteFileAtomically(path, [bytes](const ByteWriter& write) { write(bytes); }, access);
}

void WriteFileAtomically(const std::string& path, const std::function<void(const ByteWriter&)>& produce,
                         FileAccess access) {
    // The temporary file lies beside the target, so that the rename stays
    // within one file system and replaces the file in one step; the folder
    // is synced after the rename so that the new name survives a power cut.
    // The name "<file>.tmp.<pid>.<n>" tells a later start which process left
    // it (see RemoveStrayTemporaryFiles).
    const std::string target = ResolveTarget(path);

    const bool ownerOnly = access == FileAccess::OwnerOnly;
    struct stat old {};
    const bool hadFile = !ownerOnly && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temp;
    int rawFd = -1;
    for (int attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
        temp = target + kTempInfix + std::to_string(::getpid()) + "." + std::to_string(tempCounter++);
        rawFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (rawFd < 0 && errno != EEXIST) ThrowErrno(errno, "open");
    }
    if (rawFd < 0) ThrowErrno(EEXIST, "open");
    FileDescriptor fd(rawFd);

    try {
        if (ownerOnly) {
            // The umask can only take bits away from 0600; set it exactly, so
            // that the owner can still write the file next time.
            if (::fchmod(fd.get(), 0600) != 0) ThrowErrno(errno, "fchmod");
        } else if (hadFile) {
            (void)::fchmod(fd.get(), old.st_mode & 07777);
        }
        const int out = fd.get();
        produce([out](std::string_view piece) { WriteAll(out, piece); });
        if (::fsync(fd.get()) != 0) ThrowErrno(errno, "fsync");
        if (::close(fd.release()) != 0) ThrowErrno(errno, "close");
        if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno(errno, "rename");
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(FolderOf(target));
}

std::vector<std::string> RemoveStrayTemporaryFiles(const std::string& path) {
    const std::string target = ResolveTarget(path);
    const std::string folder = FolderOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + kTempInfix;
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const pid_t writer = WriterOf(name.substr(prefix.size()));
        // A file whose writer still runs may be a save under way (another
        // copy of the program in the same folder): it is left alone.
        if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
        const std::string stray = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(stray.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(stray.c_str()) == 0) removed.push_back(stray);
    }
    ::closedir(dir);
    return removed;
}

std::string MoveAside(const std::string& path) {
    const std::string base = path + ".unreadable";
    for (unsigned n = 0; n < 100000; ++n) {
        const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
        // link() never replaces an existing name, so a name taken between
        // the check and the move cannot be lost; it fails for folders and on
        // file systems without hard links, where the checked rename is used.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) {
                const int err = errno;
                ::unlink(candidate.c_str());
                ThrowErrno(err, "unlink");
            }
            return candidate;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) ThrowErrno(ENOENT, "link");
        if (PathExists(candidate)) continue;
        if (::rename(path.c_str(), candidate.c_str()) != 0) ThrowErrno(errno, "rename");
        return candidate;
    }
    ThrowErrno(EEXIST, "rename");
}

std::string UnreadableFileGuard::BeforeSave(const std::string& path) {
    if (path_.empty() || path != path_) return {};
    if (!PathExists(path)) {
        path_.clear();
        return {};
    }
    const std::string kept = MoveAside(path);
    path_.clear();
    return "The file \"" + path + "\" could not be read when the program started; "
           "it has been kept as \"" + kept + "\".";
}
