/*
 * Records, for each completed save, the steady-clock time its temporary file appeared and the time
 * it was renamed onto the watched name. The constructor sets up an inotify watch and a stop pipe,
 * then starts Run on its own thread. Run blocks in poll on both descriptors and appends to done_
 * under mutex_. The destructor signals the pipe and joins before closing anything.
 */
#include "bench/program/SaveWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

SaveWatch::SaveWatch(const std::string& folder, std::string fileName) : fileName_(std::move(fileName)) {
    inotify_ = ::inotify_init1(IN_CLOEXEC);
    if (inotify_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
    // IN_MOVED_TO is what a rename into the folder reports; a file written in place under the
    // watched name produces no entry.
    if (::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        const int error = errno;
        ::close(inotify_);
        throw std::system_error(error, std::generic_category(), "inotify_add_watch " + folder);
    }
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(inotify_);
        throw std::system_error(error, std::generic_category(), "pipe2");
    }
    thread_ = std::thread([this] { Run(); });
}

SaveWatch::~SaveWatch() {
    const char byte = 1;
    (void)::write(stopPipe_[1], &byte, 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(inotify_);
}

SaveWatch::Save SaveWatch::At(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return done_.at(index);
}

void SaveWatch::Run() {
    const std::string tempPrefix = fileName_ + ".tmp.";
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        // Taken once per read, so every event in one batch shares the same moment.
        const Clock::time_point now = Clock::now();
        if (n <= 0) continue;
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const std::string name = event.len > 0 ? std::string(buffer + at + sizeof event) : std::string();
            // Each record is a header plus len name bytes; with a 16-byte header and len 16, the
            // next record starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof event + event.len);
            std::lock_guard lock(mutex_);
            if ((event.mask & IN_CREATE) != 0 && name.rfind(tempPrefix, 0) == 0) {
                lastBegun_ = now;
            } else if ((event.mask & IN_MOVED_TO) != 0 && name == fileName_) {
                // A rename seen without an earlier temporary create pairs with the previous begin
                // time, or with the clock's epoch if there was none.
                done_.push_back({lastBegun_, now});
                // Set after push_back under the lock, so a reader that sees Saves() == k can call
                // At(k - 1).
                saves_ = done_.size();
            }
        }
    }
}
