#pragma once
// The call-list page as the program runs it: the server on port 8079, its
// page rebuilt from the live grid, and what the user is told when it cannot
// be served. A failure (the port taken, a stop that overran) is shown once;
// it is shown again only when its text changes or after the server has run
// in between, so that a busy port does not bring a box at every call. Every
// rebuild still tries to start the server again.
//
// No window type: the remote-viewing window and the main window use it; the
// user-interface thread owns it.
#include <optional>
#include <string>
#include <vector>

#include "app/web/CallLogPage.h"
#include "app/web/PageServer.h"

class PageService {
public:
    explicit PageService(PageServer::Options options = {});

    PageServer& Server() { return server_; }

    // Starts the server (nothing when it listens already). Returns the text to
    // show the user now, or none (started, or the same failure shown before).
    [[nodiscard]] std::optional<std::string> Start();

    // Stops the server, puts `lines` in as the page and starts it again when
    // `serverEnabled`. Returns the text to show now, or none.
    [[nodiscard]] std::optional<std::string> Rebuild(const std::vector<std::string>& lines, bool serverEnabled);
    // The same with the call-log page built from `content` straight into
    // its response.
    [[nodiscard]] std::optional<std::string> RebuildFrom(const CallLogPageContent& content, bool serverEnabled);

    // Why the page is not served although the server is switched on; empty
    // while it is served or switched off.
    const std::string& FailureText() const { return failure_; }

private:
    // Records the outcome of one attempt; returns what to show.
    std::optional<std::string> Outcome(std::optional<std::string> failure);

    PageServer server_;
    std::string failure_;
    std::string lastShown_;  // the failure last shown, until the server runs
};
