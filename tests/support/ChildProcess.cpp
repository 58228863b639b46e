/*
 * Runs a program as a child for tests, feeding its standard input through one pipe and reading its
 * standard output through another, with standard error going to a file that Stderr reads back.
 * Output collects in pending_: Fill appends one read, and ReadLine cuts complete lines off the
 * front. WaitForLine and ReadAllOutput build on these calls, so bytes read once carry over between
 * calls. Each reading call turns its timeout into a steady_clock deadline that its inner waits
 * share. Wait caches status_, which the destructor checks to decide whether the child must still
 * be killed and reaped.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <thread>

#include "tests/support/Files.h"

extern char** environ;

namespace testsupport {

namespace {
using Clock = std::chrono::steady_clock;

// The result is clamped at 0 so that poll gets no negative timeout, which would block
// indefinitely, and returns at once after the deadline.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, std::string stderrFile)
    : stderrFile_(std::move(stderrFile)) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions give the child its
    // own copies on descriptors 0 and 1, without the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child starts with no signal blocked, whatever this thread has.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends were closed first, so reads on stdout_ see end of output once the child's
    // copy closes.
    stdin_ = in[1];
    stdout_ = out[0];
    if (rc != 0) throw std::runtime_error("posix_spawn " + program);
}

ChildProcess::~ChildProcess() {
    // A child that Wait never saw end is killed and reaped here.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (stdin_ >= 0) ::close(stdin_);
    ::close(stdout_);
}

// One read of at most 512 bytes follows a readable poll. A read of 0 means end of output.
bool ChildProcess::Fill(Clock::time_point deadline) {
    pollfd p{stdout_, POLLIN, 0};
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// A buffered line is returned before any read. A final fragment without '\n' stays in pending_ for
// ReadAllOutput.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        if (!Fill(deadline)) return std::nullopt;
    }
}

bool ChildProcess::WaitForLine(const std::string& line, std::vector<std::string>* skipped,
                               std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Each ReadLine gets only what is left of the overall deadline, so a long run of skipped
        // lines cannot extend the wait.
        const auto next = ReadLine(std::chrono::milliseconds(RemainingMs(deadline)));
        if (!next) return false;
        if (*next == line) return true;
        if (skipped != nullptr) skipped->push_back(*next);
    }
}

std::string ChildProcess::ReadAllOutput(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Fill(deadline)) {
    }
    // The buffer is returned, including any partial line, and left empty.
    return std::exchange(pending_, {});
}

void ChildProcess::Write(const std::string& text) {
    // A short write counts as a failure and is not retried.
    if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to a child's standard input");
}

void ChildProcess::CloseStdin() {
    ::close(stdin_);
    stdin_ = -1;
}

void ChildProcess::Signal(int signal) { ::kill(pid_, signal); }

// waitpid is polled every 10 ms. For example, a SIGKILL (9) yields 137. Once status_ is set, later
// calls return it without calling waitpid again.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (Clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

std::string ChildProcess::Stderr() const { return ReadFile(stderrFile_); }

}  // namespace testsupport
