/*
 * Runs the unitsim executable as a child process whose standard input and output are pipes and
 * whose standard error goes to a file, and gives the test the PC's end of a terminal in raw mode.
 * TempDir makes a unique folder under the system temporary path and deletes it, with its files,
 * when it goes out of scope. Each timed read turns its timeout into one deadline up front, so
 * several poll calls together wait no longer than the timeout. Wait stores the exit status once it
 * is seen; the destructor kills and reaps the child only when no status was stored.
 */
#include "tests/unitsim/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child inherits the test's own environment.
extern char** environ;

namespace unitsim::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll treats a negative timeout as "wait forever"; a deadline already 3 ms
// past yields 0, so poll only checks and returns.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer; on
    // success it holds the created path.
    std::string pattern = (std::filesystem::temp_directory_path() / "unitsim-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// path is returned; an existing file is truncated.
std::string TempDir::File(const std::string& name, const std::string& contents) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

SimProcess::SimProcess(const std::vector<std::string>& args, std::string stderrFile)
    : stderrFile_(std::move(stderrFile)) {
    int in[2];
    int out[2];
    // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies onto
    // descriptors 0 and 1 do not carry the flag, so only they survive exec.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Opened in the child with O_TRUNC, so the file holds only this run's standard error.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const std::string program = std::string(BR_PROGRAM_DIR) + "/unitsim";
    // argv[0] is the program path; the strings it points into outlive the spawn call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, so a read sees end of file once the child exits and the
    // child sees end of file once CloseStdin runs.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (rc != 0) throw std::runtime_error("posix_spawn " + program);
}

SimProcess::~SimProcess() {
    // Without a stored status the child may still run, so it is killed and reaped to leave no
    // zombie.
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    close(stdout_);
}

// Reads one byte at a time so nothing after the newline is taken from the pipe; "/dev/pts/3\n"
// yields "/dev/pts/3". A timeout or end of file discards a partial line and returns empty.
std::string SimProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{stdout_, POLLIN, 0};
        if (poll(&p, 1, RemainingMs(deadline)) <= 0) return {};
        if (read(stdout_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

std::string SimProcess::ReadAllOutput(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string text;
    char buffer[512];
    while (true) {
        pollfd p{stdout_, POLLIN, 0};
        // Returns what arrived so far on timeout as well as on end of file.
        if (poll(&p, 1, RemainingMs(deadline)) <= 0) return text;
        const ssize_t n = read(stdout_, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void SimProcess::WriteStdin(const std::string& text) {
    if (write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("write to the emulator's standard input");
    }
}

// Marked -1 so the destructor does not close it a second time.
void SimProcess::CloseStdin() {
    close(stdin_);
    stdin_ = -1;
}

void SimProcess::Signal(int signal) { kill(pid_, signal); }

std::optional<int> SimProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Polls with WNOHANG every 10 ms so the deadline holds; a timeout of 0 checks once. A child
    // killed by SIGKILL (9) reports 137.
    while (!status_) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (Clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

std::string SimProcess::Stderr() const {
    // Re-reads the whole file on each call, so it shows everything written so far, even while the
    // child runs.
    std::ifstream in(stderrFile_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int OpenRaw(const std::string& path) {
    // A negative result is returned as is. O_NOCTTY keeps the terminal from becoming the test's
    // controlling terminal; cfmakeraw turns off echo and byte translation so frames pass
    // unchanged.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void WriteAll(int fd, const Bytes& bytes) {
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("write to the pseudo-terminal");
    }
}

Bytes ReadBytes(int fd, std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, RemainingMs(deadline)) <= 0) break;
        std::uint8_t buffer[256];
        // Asks only for the bytes still missing, so anything past count stays for the next call; a
        // count of 0 returns empty without polling.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

}  // namespace unitsim::test
