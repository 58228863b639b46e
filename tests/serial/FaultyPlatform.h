#pragma once
// A SerialPlatform for tests: passes every call to the real POSIX one unless
// told to make a particular call fail, and can pretend the device has modem
// lines, hold writes back, cap read sizes and delay thread starts.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/serial/SerialPlatform.h"

enum class Op {
    Open,
    Read,
    Write,
    PollRead,      // the reader waiting for input
    PollWrite,     // the writer waiting to write more
    PollRequests,  // the writer waiting for requests
    GetAttributes,
    SetAttributes,
    Flush,
    TakeExclusive,
    RaiseModemLines,
    DropModemLines,
    GetModemLines,
    GetErrorCounters,
    InputQueued,
    CreateSignal,
    RaiseSignal,
    StartThread,
    AllocatePool,
};

const char* OpName(Op op);

class FaultyPlatform : public SerialPlatform {
public:
    FaultyPlatform();
    ~FaultyPlatform() override;

    // The nth call of op (1-based; 0 = every call) fails with error.
    void FailCall(Op op, int nth, int error);
    int Calls(Op op);

    // Modem lines: with modemLines the line ioctls succeed and are recorded
    // instead of reaching the device (a pseudo-terminal has none).
    bool modemLines = false;
    bool DtrRaised();
    std::vector<bool> DtrHistory();             // every DTR change, in order
    std::atomic<int> inputQueued{-1};           // >= 0: what TIOCINQ answers
    std::atomic<std::uint32_t> frameErrors{0};  // the counter TIOCGICOUNT answers

    // Reads return at most this many bytes (0: no cap).
    std::atomic<std::size_t> maxReadSize{0};

    // Held writes: Write waits (ignoring every stop signal) until released.
    void HoldWrites();
    bool WaitUntilWriteHeld(int ms);
    void ReleaseWrites();

    // Thread bodies start this late; the writer (the second thread of each
    // open) by writerStartDelayMs more.
    std::atomic<int> threadStartDelayMs{0};
    std::atomic<int> writerStartDelayMs{0};
    bool WaitThreadsEnded(int count, int ms);
    int ThreadsEnded();

    std::optional<long> pageSize;
    std::string programFolder;  // used when not empty
    int DeviceFd() const { return deviceFd_.load(); }
    bool WasClosed(int fd);

    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* buffer, std::size_t size) override;
    ssize_t Write(int fd, const void* buffer, std::size_t size) override;
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;
    int GetAttributes(int fd, termios* attributes) override;
    int SetAttributes(int fd, const termios* attributes) override;
    int Flush(int fd, int queues) override;
    int TakeExclusive(int fd) override;
    int RaiseModemLines(int fd, int lines) override;
    int DropModemLines(int fd, int lines) override;
    int GetModemLines(int fd, int* lines) override;
    int GetErrorCounters(int fd, LineErrorCounters* counters) override;
    int InputQueued(int fd, int* count) override;
    int CreateSignal() override;
    int RaiseSignal(int fd) override;
    bool StartThread(std::function<void()> body) override;
    long PageSize() override;
    void* AllocatePool(std::size_t bytes) override;
    std::string ProgramFolder() override;

private:
    // Counts the call; true (with errno set) when it is to fail.
    bool Fails(Op op);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Op, int> calls_;
    std::map<Op, std::pair<int, int>> faults_;  // op -> (nth, errno)
    std::vector<bool> dtrHistory_;
    bool dtr_ = false;
    bool holdWrites_ = false;
    bool writeHeld_ = false;
    int threadsStarted_ = 0;
    int threadsEnded_ = 0;
    std::vector<int> closed_;
    std::atomic<int> deviceFd_{-1};
};
