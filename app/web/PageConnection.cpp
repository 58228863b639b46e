#include "app/web/PageConnection.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/web/RequestEnd.h"

namespace {

std::size_t PageSize(const std::shared_ptr<const std::string>& response) { return response ? response->size() : 0; }

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

PageConnection::PageConnection(UniqueFd socket, std::shared_ptr<const std::string> response,
                               const ConnectionLimits& limits)
    : socket_(std::move(socket)), response_(std::move(response)), limits_(limits) {}

std::uint32_t PageConnection::Events() const {
    switch (state_) {
        case State::Serving:
            return (lineEnded_ ? 0u : std::uint32_t{EPOLLIN}) |
                   (sent_ < PageSize(response_) ? std::uint32_t{EPOLLOUT} : 0u);
        case State::Draining: return EPOLLIN;
        case State::Closed: break;
    }
    return 0;
}

bool PageConnection::Advance(Clock::time_point now, std::span<char> scratch) {
    if (state_ == State::Serving) {
        if (!SendPage()) return Finish();
        if (!lineEnded_ && !ReadRequestLine(scratch)) return Finish();
        if (!lineEnded_ || sent_ < PageSize(response_)) return true;
        // Page out, line read: nothing more is written.
        if (peerClosed_ || (requestComplete_ && NothingMoreSent(scratch))) return Finish();
        ::shutdown(socket_.Get(), SHUT_WR);
        state_ = State::Draining;
        drainDeadline_ = now + limits_.drainTime;
    }
    if (state_ == State::Draining) return ReadAway(scratch) || Finish();
    return false;
}

void PageConnection::Close(std::span<char> scratch) {
    if (state_ == State::Closed) return;
    // Only what is already there is read; the byte budget still applies.
    while (drained_ <= limits_.drainBytes) {
        const ssize_t n = ::recv(socket_.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n <= 0) break;
        drained_ += static_cast<std::size_t>(n);
    }
    Finish();
}

// Sends what the socket takes of the page; false on a failed connection.
bool PageConnection::SendPage() {
    const std::size_t size = PageSize(response_);
    while (sent_ < size) {
        const ssize_t n = ::send(socket_.Get(), response_->data() + sent_, size - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WouldBlock(errno);
        }
        sent_ += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the request line has ended or nothing more is there; false on
// a failed connection.
bool PageConnection::ReadRequestLine(std::span<char> scratch) {
    while (!lineEnded_) {
        const ssize_t n = ::recv(socket_.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WouldBlock(errno);
        }
        if (n == 0) {
            peerClosed_ = true;
            lineEnded_ = true;
            break;
        }
        const auto size = static_cast<std::size_t>(n);
        const void* lf = std::memchr(scratch.data(), '\n', size);
        if (lf != nullptr) {
            lineEnded_ = true;
            const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - scratch.data()) + 1;
            drained_ = size - lineEnd;  // bytes after the line were read away with it
            requestComplete_ = IsCompleteRequestWithoutBody(std::string_view(scratch.data() + lineEnd, drained_));
        } else {
            lineBytes_ += size;
            if (lineBytes_ > limits_.maxLineBytes) lineEnded_ = true;
        }
    }
    return true;
}

// True when the client has sent nothing more (a read would block); what
// did come counts as read away.
bool PageConnection::NothingMoreSent(std::span<char> scratch) {
    for (;;) {
        const ssize_t n = ::recv(socket_.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) drained_ += static_cast<std::size_t>(n);
        return n < 0 && WouldBlock(errno);
    }
}

// Reads away what the client sends after its line; false once the client
// has finished, failed, or sent more than the budget.
bool PageConnection::ReadAway(std::span<char> scratch) {
    for (;;) {
        if (drained_ > limits_.drainBytes) return false;
        const ssize_t n = ::recv(socket_.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WouldBlock(errno);
        }
        if (n == 0) return false;
        drained_ += static_cast<std::size_t>(n);
    }
}

bool PageConnection::Finish() {
    state_ = State::Closed;
    socket_.Reset();
    return false;
}
