/*
 * Holds one connected client. Outgoing lines wait in a deque of shared strings that Flush sends,
 * with sentOfFront_ recording how much of the front string the socket already took. Read feeds
 * received bytes to a ClientLineReader and counts lines in one-second windows. Events has the loop
 * wait for writability only while something is queued.
 */
#include "app/lineserver/LineClient.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>

LineClient::LineClient(UniqueFd socket, const LineClientLimits& limits)
    : socket_(std::move(socket)), limits_(limits) {}

bool LineClient::Queue(std::shared_ptr<const std::string> bytes) {
    // The bound counts queued strings, not bytes.
    if (queue_.size() >= limits_.maxQueuedLines) return false;
    queue_.push_back(std::move(bytes));
    return true;
}

bool LineClient::Flush() {
    while (!queue_.empty()) {
        const std::string& front = *queue_.front();
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, so the failure comes back as an
        // error instead.
        const ssize_t n = ::send(socket_.Get(), front.data() + sentOfFront_, front.size() - sentOfFront_,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            // EAGAIN means the socket buffer is full. The rest stays queued for the next Flush,
            // and the client is kept.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // After a partial send the front string stays in place, and the next send resumes from
        // sentOfFront_.
        sentOfFront_ += static_cast<std::size_t>(n);
        if (sentOfFront_ == front.size()) {
            queue_.pop_front();
            sentOfFront_ = 0;
        }
    }
    return true;
}

bool LineClient::Read(Clock::time_point now, std::span<char> scratch,
                      const std::function<void(std::string_view)>& onMessage) {
    ssize_t n = 0;
    do {
        n = ::recv(socket_.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return false;  // the client closed the connection

    bool leaving = false;
    const bool fits = reader_.Feed(std::string_view(scratch.data(), static_cast<std::size_t>(n)),
                                   [&](std::string_view line) {
                                       // Once the client is set to leave, later lines in the same
                                       // buffer are dropped unread.
                                       if (leaving) return;
                                       // The window restarts at the first line one second or more
                                       // after its start. With a limit of 100, the 101st line
                                       // within one window sets the client to leave.
                                       if (now - windowStart_ >= std::chrono::seconds(1)) {
                                           windowStart_ = now;
                                           linesInWindow_ = 0;
                                       }
                                       if (++linesInWindow_ > limits_.maxLinesPerSecond) {
                                           leaving = true;
                                           return;
                                       }
                                       switch (ClassifyClientLine(line)) {
                                           case ClientRequest::Goodbye: leaving = true; break;
                                           case ClientRequest::Message: onMessage(line); break;
                                           case ClientRequest::Ignore: break;
                                       }
                                   });
    // Either an overlong line or leaving tells the caller to drop the client.
    return fits && !leaving;
}

std::uint32_t LineClient::Events() const { return EPOLLIN | (WantsToWrite() ? EPOLLOUT : 0u); }
