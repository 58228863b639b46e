#pragma once
// The page server's event loop: one epoll set for the listening socket, a
// wake-up descriptor and every connection, run on a thread of its own.
//
// Accepted connections are served by PageConnection. The loop holds at most
// a set number of them: when a new one would go beyond it, the connection
// that has been idle longest (no event on it since) is closed, so that new
// clients are still served. Should the process run out of descriptors all
// the same, a spare descriptor kept for the purpose is given up to accept
// the waiting connection and close it at once; without that, the pending
// connection would keep the listener readable and the loop would spin.
//
// Each connection also takes a place in the descriptor budget the program's
// servers share. When the budget is spent, the loop's own connection idle
// longest gives up its place to the newcomer; with none of its own, the
// newcomer is closed.
// Only RequestStop may be called from another thread.

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/web/DescriptorBudget.h"
#include "app/web/PageConnection.h"
#include "app/web/PageStore.h"
#include "app/web/UniqueFd.h"

class ServerLoop {
public:
    // Takes the listening socket; throws UserError when the loop's own
    // descriptors cannot be made. maxConnections is at least 1. The budget
    // outlives the loop.
    ServerLoop(UniqueFd listener, const PageStore& page, const ConnectionLimits& limits, std::size_t maxConnections,
               DescriptorBudget& budget);
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Serves until RequestStop; then closes every connection and the listener.
    void Run();
    // Makes Run end soon; safe from any thread.
    void RequestStop();

private:
    using Clock = PageConnection::Clock;

    struct Entry {
        std::unique_ptr<PageConnection> connection;
        std::uint32_t events = 0;
        std::uint64_t serial = 0;
        bool timed = false;  // its drain timer is set
        std::list<int>::iterator idlePlace;  // in byIdleTime_
    };
    using Connections = std::unordered_map<int, Entry>;
    struct DrainTimer {
        Clock::time_point deadline;
        int fd;
        std::uint64_t serial;
    };

    void AcceptWaiting(Clock::time_point now);
    void RefuseOneForLackOfDescriptors();
    void PauseAccepting(Clock::time_point now);
    void ResumeAccepting();
    void Serve(int fd, Clock::time_point now);
    // Follows a connection's state after it has advanced: drops it when it
    // is over, else sets the events it waits for and its drain timer.
    void Update(int fd, Entry& entry, bool alive, bool added);
    void ExpireTimers(Clock::time_point now);
    void CloseIdleLongest();
    // Closes the connection and forgets it.
    void Drop(Connections::iterator it);
    int WaitTimeoutMs(Clock::time_point now) const;
    void CloseAll();

    UniqueFd listener_;
    UniqueFd epoll_;
    UniqueFd wake_;
    UniqueFd spare_;
    const PageStore& page_;
    ConnectionLimits limits_;
    std::size_t maxConnections_;
    DescriptorBudget& budget_;
    Connections connections_;
    std::list<int> byIdleTime_;  // every connection's socket, the one idle longest first
    std::deque<DrainTimer> drainTimers_;  // in deadline order: every drain lasts the same time
    std::optional<Clock::time_point> resumeAcceptingAt_;
    std::uint64_t nextSerial_ = 0;
    std::vector<char> scratch_;
};
