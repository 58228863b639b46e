/*
 * Owns the line server's event loop and the thread that runs it. Start builds a LineServerConfig
 * from the settings, opens the listening socket and runs LineServerLoop::Run on a new thread. Stop
 * asks the loop to stop and waits a bounded time. The object keeps the recent calls, at most
 * logCalls_ of them, so a restarted loop gets the same history, and it forwards new calls and
 * history to the loop while active.
 */
#include "app/lineserver/LineServer.h"

#include <iterator>

#include "app/files/UserError.h"
#include "app/lineserver/LineListenSocket.h"
#include "app/lineserver/LineProtocol.h"
#include "app/lineserver/LineServerLoop.h"

LineServer::LineServer() : LineServer(Options{}) {}

LineServer::LineServer(Options options) : options_(options) {}

LineServer::~LineServer() {
    // The destructor waits for the thread with no time limit.
    if (loop_) loop_->RequestStop();
    if (thread_.joinable()) thread_.join();
}

void LineServer::Start(const LineServerSettings& settings) {
    if (active_) return;
    JoinFinishedThread();
    DescriptorBudget& budget = options_.budget != nullptr ? *options_.budget : DescriptorBudget::Shared();
    budget.Recount();  // before the server's own descriptors are opened

    LineServerConfig config;
    config.allowed = AllowedRanges(settings.allowFrom, &rejected_);
    config.lineId = settings.lineId;
    config.logCalls = settings.logCalls;
    config.version = std::string(kLineServerVersion);
    config.limits = options_.limits;
    config.budget = &budget;
    config.sendBufferBytes = options_.sendBufferBytes;
    logCalls_ = settings.logCalls;
    while (calls_.size() > logCalls_) calls_.pop_front();

    UniqueFd listener = OpenLineListenSocket(settings.port, options_.backlog);
    const std::uint16_t port = LineListenPort(listener.Get());
    // The loop is shared with the thread's lambda, so it lives until Run returns, even after loop_
    // is reset.
    auto loop = std::make_shared<LineServerLoop>(std::move(listener), std::move(config), History());

    std::promise<void> done;
    std::future<void> finished = done.get_future();
    try {
        // The promise marks the end of Run, so Stop can wait with a timeout, which join alone
        // cannot do.
        thread_ = std::thread([loop, done = std::move(done)]() mutable {
            loop->Run();
            done.set_value();
        });
    } catch (const std::system_error& e) {
        throw UserError(std::string("Could not start the line server. ") + e.what() + ".");
    }
    // Members are set only after the thread has started, so a throw above leaves the server
    // inactive.
    loop_ = std::move(loop);
    finished_ = std::move(finished);
    port_ = port;
    active_ = true;
}

void LineServer::Stop() {
    if (!active_) return;
    active_ = false;
    loop_->RequestStop();
    loop_.reset();
    // On timeout Stop throws without joining. The thread stays joinable and is joined by the next
    // Start or by the destructor.
    if (finished_.wait_for(options_.stopTimeout) != std::future_status::ready) {
        throw UserError("Terminate Thread Timeout");
    }
    thread_.join();
}

void LineServer::SetHistory(LineHistory history) {
    logFound_ = history.logFound;
    calls_.assign(std::make_move_iterator(history.calls.begin()), std::make_move_iterator(history.calls.end()));
    if (active_) loop_->ReplaceHistory(History());
}

void LineServer::PublishCall(const LineCall& call) {
    logFound_ = true;  // the call's row went into calls.log
    if (logCalls_ > 0) {
        // With logCalls_ at 0 no call is kept, but logFound_ still becomes true.
        if (calls_.size() == logCalls_) calls_.pop_front();
        calls_.push_back(call);
    }
    if (active_) loop_->Publish(call);
}

LineHistory LineServer::History() const { return LineHistory{logFound_, {calls_.begin(), calls_.end()}}; }

// A thread left behind by a stop that overran its time is waited for here.
void LineServer::JoinFinishedThread() {
    if (thread_.joinable()) thread_.join();
}
