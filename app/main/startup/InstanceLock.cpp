/*
 * Takes a non-blocking exclusive flock on the program folder's own directory descriptor and keeps
 * that descriptor open until destruction, when closing it drops the lock.
 */
#include "app/main/startup/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

InstanceLock::InstanceLock(const std::string& programFolder) {
    fd_ = ::open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Only EWOULDBLOCK means another copy; any other failure leaves the default Held.
    if (result != 0 && errno == EWOULDBLOCK) outcome_ = Outcome::AlreadyRunning;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}
