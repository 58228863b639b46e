#pragma once
// The call-log page server: TCP port 8079 on every local IPv4 address.
//
// Every client that connects is sent the current page at once (an HTTP/1.0
// header block, then the page lines each with CR LF; nothing while no page
// has been built), its request line is read, and the connection is closed;
// nothing the client sends is answered otherwise. Connections are served by
// one event loop on a thread of its own, never on the caller's thread.
//
// The server never takes the descriptors the rest of the program needs: at
// each start it caps its connections below the descriptor limit, leaving a
// reserve free, and a client beyond the cap closes the connection that has
// been idle longest (which was sent its page when it came). Its connections
// also count against the budget it shares with the program's other servers;
// when that is spent, its own connection idle longest makes room in the same
// way, and a newcomer is closed while it has none.
//
// Start, Stop, IsActive and Port belong to one thread (the user-interface
// thread); SetPage may be called from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/web/DescriptorBudget.h"
#include "app/web/PageConnection.h"
#include "app/web/PageStore.h"

class ServerLoop;

class PageServer {
public:
    struct Options {
        std::uint16_t port = 8079;  // 0: any free port, see Port()
        int backlog = 15;
        std::chrono::milliseconds stopTimeout{5000};
        ConnectionLimits limits;
        // Most connections open at once; 0: as many as the descriptor limit
        // allows with the reserve kept, which also bounds any other value.
        std::size_t maxConnections = 0;
        // The connections shared with the program's other servers; null:
        // the process's one.
        DescriptorBudget* budget = nullptr;
        // Runs on the loop's thread after it has closed everything, before the
        // stop counts as done. Lets tests make a stop overrun its time.
        std::function<void()> afterLoop;
    };

    PageServer();
    explicit PageServer(Options options);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Starts listening; does nothing when already listening. Throws UserError
    // "Could not bind socket. Address and port are already in use." when the
    // port is taken, and the server stays stopped.
    void Start();

    // Closes the listener and every open connection and waits for the loop's
    // thread. The server counts as stopped afterwards in any case; when the
    // thread has not finished within the stop timeout this throws UserError
    // "Terminate Thread Timeout" (a later Start or the destructor waits for it).
    void Stop();

    bool IsActive() const { return active_; }

    // The port listened on while active, else 0.
    std::uint16_t Port() const { return active_ ? port_ : 0; }

    // Replaces the page whole with these lines (Windows-1252 bytes, no line
    // ends). Connections accepted before keep the page they were sent.
    void SetPage(const std::vector<std::string>& lines);
    // The same with the whole response already made (header block and page).
    void SetResponse(std::string response);

private:
    void JoinFinishedThread();

    Options options_;
    PageStore page_;
    std::shared_ptr<ServerLoop> loop_;
    std::thread thread_;
    std::future<void> finished_;
    std::uint16_t port_ = 0;
    bool active_ = false;
};
