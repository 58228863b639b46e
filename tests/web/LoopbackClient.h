#pragma once
// A blocking TCP client on 127.0.0.1 for the page server's tests, and the
// small pieces the tests share.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/web/UniqueFd.h"
#include "tests/web/SamplePages.h"

namespace webtest {

using namespace std::chrono_literals;

// How a read up to the end of the connection ended.
enum class End { Closed, Reset, TimedOut };

inline const char* ToString(End end) {
    switch (end) {
        case End::Closed: return "closed";
        case End::Reset: return "reset";
        case End::TimedOut: return "timed out";
    }
    return "?";
}
inline std::ostream& operator<<(std::ostream& out, End end) { return out << ToString(end); }

struct Received {
    std::string bytes;
    End end = End::TimedOut;
};

class LoopbackClient {
public:
    // Connects to 127.0.0.1:port; a failing connect fails the test (the
    // socket is then invalid).
    explicit LoopbackClient(std::uint16_t port);
    // A socket made now, connected later: lets a test hold descriptors ready.
    LoopbackClient();
    bool Connect(std::uint16_t port);

    void Send(const std::string& bytes);
    // Everything until the server closes the connection or timeout passes.
    Received ReadToEnd(std::chrono::milliseconds timeout = 10s);
    // What arrives within the time, without waiting for the end.
    std::string ReadFor(std::chrono::milliseconds time);
    // Reads until count bytes have come (or the end, or the time is up).
    std::string ReadBytes(std::size_t count, std::chrono::milliseconds timeout = 10s);
    // True when the server has closed the connection (the next read gives
    // end of stream or a reset) within the time; what came first is kept in
    // *before when given.
    bool ClosedWithin(std::chrono::milliseconds time, std::string* before = nullptr);
    void Close() { socket_.Reset(); }
    int Fd() const { return socket_.Get(); }

private:
    UniqueFd socket_;
};

// The output of a shell command and its exit status.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);
bool ProgramExists(const std::string& path);

}  // namespace webtest
