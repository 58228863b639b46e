#pragma once
// Runs the unitsim executable as a child process for end-to-end tests:
// standard input and output through pipes, standard error into a file, and
// helpers for the PC's end of its pseudo-terminal.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unitsim::test {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
};

class SimProcess {
public:
    // Starts BR_PROGRAM_DIR/unitsim with the arguments; standard error goes
    // to stderrFile.
    SimProcess(const std::vector<std::string>& args, std::string stderrFile);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first line of standard output, without its line end; empty when
    // none came within the time.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Everything written to standard output until it closes.
    std::string ReadAllOutput(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void WriteStdin(const std::string& text);
    void CloseStdin();
    void Signal(int signal);
    // The exit status once the process ended within the time; nothing if not.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string Stderr() const;

private:
    int pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string stderrFile_;
    std::optional<int> status_;
};

// Opens a terminal device for reading and writing, raw, as the PC would.
int OpenRaw(const std::string& path);
void WriteAll(int fd, const Bytes& bytes);
// Reads exactly count bytes, or fewer when the time runs out.
Bytes ReadBytes(int fd, std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace unitsim::test
