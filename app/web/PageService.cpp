/*
 * Turns each server call's UserError into text for the user, and lets Outcome decide whether that
 * text is new enough to show now.
 */
#include "app/web/PageService.h"

#include <utility>

#include "app/files/UserError.h"
#include "app/web/CallLogPageRebuild.h"

PageService::PageService(PageServer::Options options) : server_(std::move(options)) {}

std::optional<std::string> PageService::Outcome(std::optional<std::string> failure) {
    if (!failure) {
        failure_.clear();
        // A success forgets the shown failure only while the server actually runs. After a real
        // run, the same failure is shown again; a switched-off server keeps it remembered.
        if (server_.IsActive()) lastShown_.clear();
        return std::nullopt;
    }
    failure_ = *failure;
    // The text last shown is recorded as the failure but not returned again, so a busy port hit at
    // every rebuild brings only one box.
    if (*failure == lastShown_) return std::nullopt;
    lastShown_ = *failure;
    return failure;
}

std::optional<std::string> PageService::Start() {
    try {
        server_.Start();
    } catch (const UserError& e) {
        return Outcome(std::string(e.what()));
    }
    return Outcome(std::nullopt);
}

std::optional<std::string> PageService::Rebuild(const std::vector<std::string>& lines, bool serverEnabled) {
    try {
        RebuildCallLogPage(server_, lines, serverEnabled);
    } catch (const UserError& e) {
        return Outcome(std::string(e.what()));
    }
    return Outcome(std::nullopt);
}

std::optional<std::string> PageService::RebuildFrom(const CallLogPageContent& content, bool serverEnabled) {
    try {
        RebuildCallLogPageResponse(server_, BuildCallLogPageResponse(content), serverEnabled);
    } catch (const UserError& e) {
        return Outcome(std::string(e.what()));
    }
    return Outcome(std::nullopt);
}
