#pragma once
// A program run as a child for end-to-end tests: standard input and output
// through pipes, standard error into a file.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts program (a path) with the arguments; standard error goes to
    // stderrFile, which is created or emptied first.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, std::string stderrFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output without its line end; nothing when
    // none is complete within the time or the output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads lines until one equals `line`; the lines read on the way are
    // appended to skipped. False when it did not come in time.
    bool WaitForLine(const std::string& line, std::vector<std::string>* skipped = nullptr,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Everything still to come on standard output until it closes or the
    // time runs out.
    std::string ReadAllOutput(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void Write(const std::string& text);
    void CloseStdin();
    void Signal(int signal);
    // The exit status (128 + the signal when one ended it) once the process
    // ended within the time; nothing if not.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string Stderr() const;

private:
    // Appends what standard output has within the time to pending_; false
    // when nothing came or the output ended.
    bool Fill(std::chrono::steady_clock::time_point deadline);

    int pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string pending_;
    std::string stderrFile_;
    std::optional<int> status_;
};

}  // namespace testsupport
