#pragma once
// The line server's event loop: one epoll set for the listening socket, a
// wake-up descriptor and every client, run on a thread of its own.
//
// A client is checked against the allowed ranges and takes a place in the
// descriptor budget as it is accepted; one outside the ranges, or one for
// which no place is left, is closed at once (clients already connected are
// never closed to make room). It is then queued the start-up block: greeting,
// the call log's lines, the line that ends them, and the start-up's last line.
// Calls and history come in through an inbox that any thread may fill, so a
// caller never waits for a client; the loop turns each call into one line
// shared by every client's queue and adds it to the history.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/lineserver/AddressRanges.h"
#include "app/lineserver/CallLogHistory.h"
#include "app/web/DescriptorBudget.h"
#include "app/lineserver/LineClient.h"
#include "app/web/UniqueFd.h"

struct LineServerConfig {
    AddressRanges allowed;
    std::string lineId = "-";
    std::size_t logCalls = 1000;
    std::string version;
    LineClientLimits limits;
    DescriptorBudget* budget = nullptr;
    // SO_SNDBUF of each client socket; 0 leaves the system's size.
    int sendBufferBytes = 0;
};

class LineServerLoop {
public:
    // Takes the listening socket; throws UserError when the loop's own
    // descriptors cannot be made. config.budget must outlive the loop.
    LineServerLoop(UniqueFd listener, LineServerConfig config, const LineHistory& history);
    ~LineServerLoop();
    LineServerLoop(const LineServerLoop&) = delete;
    LineServerLoop& operator=(const LineServerLoop&) = delete;

    // Serves until RequestStop; then closes every client and the listener.
    void Run();

    // Safe from any thread; none of them waits for a client.
    void RequestStop();
    void Publish(const LineCall& call);
    void ReplaceHistory(LineHistory history);

private:
    using Clock = LineClient::Clock;
    struct Entry {
        std::unique_ptr<LineClient> client;
        std::uint32_t events = 0;
    };
    using Inbox = std::vector<std::variant<LineCall, LineHistory>>;

    void Wake();
    void TakeInbox();
    void AcceptWaiting();
    void RefuseOneForLackOfDescriptors();
    void Admit(UniqueFd socket);
    void Serve(int fd, std::uint32_t events, Clock::time_point now);
    // Queues the bytes to every client but `except` and sends what it can.
    void Broadcast(const std::shared_ptr<const std::string>& bytes, int except);
    // Follows a client's wish to write; false when it is to be dropped.
    bool Watch(int fd, Entry& entry, bool added);
    void Drop(int fd);
    void CloseAll();
    void SetHistory(const LineHistory& history);
    void AddToHistory(const LineCall& call);
    std::shared_ptr<const std::string> StartupBlock();

    UniqueFd listener_;
    UniqueFd epoll_;
    UniqueFd wake_;
    UniqueFd spare_;
    LineServerConfig config_;
    std::unordered_map<int, Entry> clients_;
    std::vector<char> scratch_;

    std::mutex inboxMutex_;
    Inbox inbox_;
    bool stopRequested_ = false;

    bool logFound_ = false;
    std::deque<std::string> logLines_;  // oldest first, at most config_.logCalls
    std::shared_ptr<const std::string> startup_;  // built again after each change
};
