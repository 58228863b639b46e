#pragma once
// A program run as a child for end-to-end tests: standard input and output
// through pipes, standard error into a file; and a temporary folder.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace moduletest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // With a trailing '/'.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class ChildProcess {
public:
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

    void Write(const std::string& text);
    void CloseStdin();
    void Signal(int signal);
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string Stderr() const;

private:
    int pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string pending_;
    std::string stderrFile_;
    std::optional<int> status_;
};

// Polls the file until it contains text; false when the time runs out.
bool WaitForFileText(const std::string& path, const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
std::string ReadFile(const std::string& path);

}  // namespace moduletest
