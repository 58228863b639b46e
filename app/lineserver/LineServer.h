#pragma once
// The caller-ID line server: TCP on every local address (port 3333 by
// default), speaking the line protocol of LineProtocol.h to clients that
// show or pass on the program's calls.
//
// At connect a client is sent the greeting, the newest calls of the call log
// and the end of the start-up; then a line for each call as it happens, and
// the MSG lines other clients send. Clients are served by one event loop on
// a thread of its own; PublishCall and SetHistory only hand their value over
// and never wait for a client. A client that stops reading or floods the
// server is dropped; one outside the allowed ranges is closed at once.
//
// Connections count against a descriptor budget shared with the program's
// other servers; when it is spent a newcomer is refused.
//
// Every member function belongs to one thread (the user-interface thread).

#include <chrono>
#include <deque>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/lineserver/CallLogHistory.h"
#include "app/web/DescriptorBudget.h"
#include "app/lineserver/LineClient.h"
#include "app/lineserver/LineServerSettings.h"

class LineServerLoop;

class LineServer {
public:
    struct Options {
        int backlog = 64;
        std::chrono::milliseconds stopTimeout{5000};
        LineClientLimits limits;
        // SO_SNDBUF of each client socket; 0 leaves the system's size.
        int sendBufferBytes = 0;
        // The budget shared with the other servers; null: the process's one.
        DescriptorBudget* budget = nullptr;
    };

    LineServer();
    explicit LineServer(Options options);
    ~LineServer();
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // Starts listening with these settings (their `enabled` is the caller's
    // to heed; port 0 takes any free port, see Port()); does nothing when
    // already listening. Throws UserError "Could
    // not bind socket. Address and port are already in use." when the port is
    // taken, and the server stays stopped.
    void Start(const LineServerSettings& settings);

    // Closes the listener and every client and waits for the loop's thread.
    // Throws UserError "Terminate Thread Timeout" when the thread has not
    // finished within the stop timeout (it is waited for later).
    void Stop();

    bool IsActive() const { return active_; }
    std::uint16_t Port() const { return active_ ? port_ : 0; }

    // AllowFrom entries of the last Start that are not address ranges; they
    // let nobody in.
    const std::vector<std::string>& RejectedRanges() const { return rejected_; }

    // The calls of calls.log for the start-up lines, replacing those known.
    // Kept while the server is stopped, for the next start.
    void SetHistory(LineHistory history);

    // Sends a call's line to every client and adds it to the history.
    void PublishCall(const LineCall& call);

private:
    void JoinFinishedThread();

    LineHistory History() const;

    Options options_;
    // The calls for the next start, oldest first, at most logCalls_.
    bool logFound_ = false;
    std::deque<LineCall> calls_;
    std::size_t logCalls_ = LineServerSettings{}.logCalls;
    std::vector<std::string> rejected_;
    std::shared_ptr<LineServerLoop> loop_;
    std::thread thread_;
    std::future<void> finished_;
    std::uint16_t port_ = 0;
    bool active_ = false;
};
