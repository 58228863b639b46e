#pragma once
// One client of the line server, driven by the server's event loop.
//
// Lines to send wait in a bounded queue of shared byte strings (one line, or
// the whole start-up block, each); a client whose queue is full when another
// line comes has stopped reading and is to be dropped. What the client sends
// is cut into lines; it is to be dropped when it says GOODBYE, sends a line
// over the limit, or sends more lines in a second than the limit allows.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/lineserver/ClientLines.h"
#include "app/web/UniqueFd.h"

struct LineClientLimits {
    // Lines (or start-up blocks) waiting to be sent.
    std::size_t maxQueuedLines = 256;
    // Lines a client may send within one second.
    std::size_t maxLinesPerSecond = 100;
};

class LineClient {
public:
    using Clock = std::chrono::steady_clock;

    // socket is a connected, non-blocking socket.
    LineClient(UniqueFd socket, const LineClientLimits& limits);

    // Queues bytes to send; false when the queue is full.
    bool Queue(std::shared_ptr<const std::string> bytes);
    // Writes what the socket takes now; false when the connection failed.
    bool Flush();
    bool WantsToWrite() const { return !queue_.empty(); }

    // Reads one buffer's worth of what the client sent and acts on its lines;
    // each MSG line goes to onMessage as it came (without its line end).
    // False when the client is to go.
    bool Read(Clock::time_point now, std::span<char> scratch,
              const std::function<void(std::string_view line)>& onMessage);

    // The epoll events the client waits for.
    std::uint32_t Events() const;
    int Fd() const { return socket_.Get(); }

private:
    UniqueFd socket_;
    LineClientLimits limits_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::size_t sentOfFront_ = 0;
    ClientLineReader reader_;
    Clock::time_point windowStart_{};
    std::size_t linesInWindow_ = 0;
};
