#include "app/main/startup/CallLineServer.h"

#include <ctime>
#include <exception>
#include <utility>

#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "app/main/calls/LiveCallGrid.h"

namespace {

bool SameSettings(const LineServerSettings& a, const LineServerSettings& b) {
    return a.enabled == b.enabled && a.port == b.port && a.lineId == b.lineId && a.logCalls == b.logCalls &&
           a.allowFrom == b.allowFrom;
}

std::optional<LineCallTime> LocalMinuteOf(std::int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    return LineCallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace

LineServerSettings LineServerSettingsOf(const IntegrationSettings& settings) {
    LineServerSettings server;
    server.enabled = settings.ServerEnabled;
    server.port = static_cast<std::uint16_t>(settings.ServerPort);
    server.lineId = settings.ServerLineId;
    server.logCalls = static_cast<std::size_t>(settings.ServerLogCalls);
    server.allowFrom = settings.ServerAllowFrom;
    return server;
}

std::optional<LineCall> LineCallOfEvent(const CallEvent& event, const CallTimeReader& readTime) {
    switch (event.kind) {
    case CallEvent::Kind::Ring:     // an incoming call as its number arrives
    case CallEvent::Kind::Dialled:  // an outgoing call once its number is complete
    case CallEvent::Kind::Blocked:  // its row's CALL cell (BLK) makes it a HUP line
        break;
    default: return std::nullopt;
    }
    const auto& cells = event.cells;
    // A row's cells are read back as calls.log's are; should the locale's
    // formats not read back, the event's own time still dates the call.
    const CallTimeReader timeOfRow = [&](std::string_view date, std::string_view time) {
        std::optional<LineCallTime> minute = readTime ? readTime(date, time) : std::nullopt;
        return minute ? minute : LocalMinuteOf(event.when.milliseconds);
    };
    return LineCallFromCells(cells[LIVE_DATE], cells[LIVE_TIME], cells[LIVE_CALL], cells[LIVE_NUMBER], cells[LIVE_NAME],
                             timeOfRow);
}

CallLineServer::CallLineServer(CallTimeReader readTime, LineServer::Options options)
    : readTime_(std::move(readTime)), server_(options) {}

void CallLineServer::Apply(const IntegrationSettings& settings) {
    const LineServerSettings wanted = LineServerSettingsOf(settings);
    if (applied_ && SameSettings(*applied_, wanted)) return;
    applied_ = wanted;
    Stop();
    if (wanted.enabled) Restart(wanted);
}

void CallLineServer::Stop() {
    try {
        server_.Stop();
        state_ = "The line server is switched off";
    } catch (const UserError& e) {
        state_ = e.what();
    }
}

void CallLineServer::Restart(const LineServerSettings& settings) {
    server_.SetHistory(History(settings.logCalls));
    try {
        server_.Start(settings);
        state_ = "Listening on port " + std::to_string(server_.Port());
    } catch (const std::exception& e) {
        state_ = e.what();
    }
}

LineHistory CallLineServer::History(std::size_t limit) const {
    if (callLog_ == nullptr) return {};
    LineHistory history = HistoryOfCallLog(callLog_->Table(), limit, readTime_);
    // A calls.log that was never written is told apart from an empty one.
    history.logFound = PathExists(callLog_->Path());
    return history;
}

void CallLineServer::PassOn(const CallEvent& event) {
    if (event.kind == CallEvent::Kind::Kept) {
        // Rows were added to calls.log below the newest: read it again.
        if (applied_) server_.SetHistory(History(applied_->logCalls));
        return;
    }
    if (const std::optional<LineCall> call = LineCallOfEvent(event, readTime_)) server_.PublishCall(*call);
}
