#pragma once
// One client of the page server, driven by the server's event loop.
//
// On connect the client is sent the page bytes (nothing when no page has
// been built yet). Then one line is read: bytes up to the first LF, or more
// than the line limit without one, or the client's end of stream. Nothing
// more is ever written. Once the page is out and the line has ended, the
// sending side is shut down and what the client still sends is read away,
// bounded in bytes and time, before the socket is closed: closing a socket
// with unread bytes makes the kernel send a reset, and the client could lose
// the end of the page it has not read yet. A client whose whole request
// (line, headers, no body) came in one read and who has sent nothing since
// is closed at once: there is nothing left to read away.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/web/UniqueFd.h"

struct ConnectionLimits {
    std::size_t maxLineBytes = 16384;
    std::size_t drainBytes = 1 << 20;
    std::chrono::milliseconds drainTime{2000};
};

class PageConnection {
public:
    using Clock = std::chrono::steady_clock;

    // socket is a connected, non-blocking socket; response is the page
    // snapshot taken at accept time, or null when there is no page.
    PageConnection(UniqueFd socket, std::shared_ptr<const std::string> response, const ConnectionLimits& limits);

    // Does all the socket allows now. scratch receives bytes that are read and
    // thrown away. False when the connection is over; its socket is then closed.
    bool Advance(Clock::time_point now, std::span<char> scratch);

    // The epoll events the connection waits for next.
    std::uint32_t Events() const;

    // True once the sending side is shut down and the rest is being read away;
    // the connection is then closed at DrainDeadline() at the latest.
    bool Draining() const { return state_ == State::Draining; }
    Clock::time_point DrainDeadline() const { return drainDeadline_; }

    int Fd() const { return socket_.Get(); }

    // Closes at once, after reading away what has already arrived, so that
    // the close sends no reset.
    void Close(std::span<char> scratch);

private:
    enum class State { Serving, Draining, Closed };

    bool SendPage();
    bool ReadRequestLine(std::span<char> scratch);
    bool NothingMoreSent(std::span<char> scratch);
    bool ReadAway(std::span<char> scratch);
    bool Finish();

    UniqueFd socket_;
    std::shared_ptr<const std::string> response_;
    ConnectionLimits limits_;
    State state_ = State::Serving;
    std::size_t sent_ = 0;
    std::size_t lineBytes_ = 0;
    std::size_t drained_ = 0;
    bool lineEnded_ = false;
    bool peerClosed_ = false;
    bool requestComplete_ = false;  // the request came whole, without a body
    Clock::time_point drainDeadline_{};
};
