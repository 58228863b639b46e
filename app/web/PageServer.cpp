/*
 * Runs the page server's event loop on a thread of its own. Start sizes the connection cap, opens
 * the listener and hands it, with the shared page store, to a ServerLoop that runs on a new
 * thread. That thread fulfils a promise once the loop and afterLoop are done. Stop asks the loop
 * to stop and waits on that future up to the stop timeout. A thread still running after that is
 * joined by the next Start or by the destructor.
 */
#include "app/web/PageServer.h"

#include <algorithm>
#include <utility>

#include "app/files/UserError.h"
#include "app/web/ListenSocket.h"
#include "app/web/PageResponse.h"
#include "app/web/ServerLoop.h"

PageServer::PageServer() : PageServer(Options{}) {}

PageServer::PageServer(Options options) : options_(std::move(options)) {}

// Asks any loop still held to stop, then waits for the thread with no time limit, so no loop
// thread outlives the server.
PageServer::~PageServer() {
    if (loop_) loop_->RequestStop();
    if (thread_.joinable()) thread_.join();
}

void PageServer::Start() {
    if (active_) return;
    JoinFinishedThread();
    DescriptorBudget& budget = options_.budget != nullptr ? *options_.budget : DescriptorBudget::Shared();
    // Counted before the server's own descriptors are opened: the caps allow
    // for them.
    budget.Recount();
    // The cap is the smaller of the descriptor-based cap and a non-zero configured maximum; 0
    // keeps the descriptor-based cap.
    std::size_t maxConnections = CurrentConnectionCap();
    if (options_.maxConnections != 0) maxConnections = std::min(maxConnections, options_.maxConnections);

    UniqueFd listener = OpenListenSocket(options_.port, options_.backlog);
    // Read back from the bound socket, so a port of 0 reports the port the system chose.
    const std::uint16_t port = BoundPort(listener.Get());
    auto loop = std::make_shared<ServerLoop>(std::move(listener), page_, options_.limits, maxConnections, budget);

    std::promise<void> done;
    std::future<void> finished = done.get_future();
    try {
        // The lambda holds its own reference to the loop, so the loop lives until the thread ends
        // even after Stop drops loop_.
        thread_ = std::thread([loop, done = std::move(done), afterLoop = options_.afterLoop]() mutable {
            loop->Run();
            if (afterLoop) afterLoop();
            done.set_value();
        });
    } catch (const std::system_error& e) {
        throw UserError(std::string("Could not start the page server. ") + e.what() + ".");
    }
    // Members are set only once the thread is running, so a throw above leaves the server stopped
    // and the loop released.
    loop_ = std::move(loop);
    finished_ = std::move(finished);
    port_ = port;
    active_ = true;
}

void PageServer::Stop() {
    if (!active_) return;
    // The server is marked stopped before the wait, so after a timeout throw it still counts as
    // stopped while its thread stays joinable.
    active_ = false;
    loop_->RequestStop();
    loop_.reset();
    if (finished_.wait_for(options_.stopTimeout) != std::future_status::ready) {
        throw UserError("Terminate Thread Timeout");
    }
    thread_.join();
}

void PageServer::SetPage(const std::vector<std::string>& lines) { SetResponse(PageResponseBytes(lines)); }

void PageServer::SetResponse(std::string response) {
    page_.Set(std::make_shared<const std::string>(std::move(response)));
}

// A thread left behind by a stop that overran its time is waited for here.
void PageServer::JoinFinishedThread() {
    if (thread_.joinable()) thread_.join();
}
