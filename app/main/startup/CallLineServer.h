#pragma once
// The caller-ID line server as a listener of the call events: a line for
// each incoming call as its number arrives, each outgoing call once its
// number is complete and each blocked call, and at connect the newest calls of calls.log. It
// follows integrations.ini's [Server] section through Apply. No window: the
// Integrations window shows StateText.
#include <memory>
#include <optional>
#include <string>

#include "app/calllog/CallLogStore.h"
#include "app/integrations/IntegrationSettings.h"
#include "app/lineserver/CallLogHistory.h"
#include "app/lineserver/LineServer.h"
#include "app/lineserver/LineServerSettings.h"
#include "app/main/calls/CallEvent.h"

// The server's settings from integrations.ini.
LineServerSettings LineServerSettingsOf(const IntegrationSettings& settings);

// The call a call event puts on the line, if any: a Ring (incoming), a
// Dialled (outgoing) and a Blocked (a refused call). The time comes
// from the row's cells read back with `readTime`, else from the event's
// wall clock in local time.
std::optional<LineCall> LineCallOfEvent(const CallEvent& event, const CallTimeReader& readTime);

class CallLineServer {
public:
    // `readTime` reads calls.log's date and time cells back.
    explicit CallLineServer(CallTimeReader readTime, LineServer::Options options = {});

    // Where the calls sent at connect come from; read again at each start
    // and whenever the unit's kept calls were added to it. Must outlive
    // this object.
    void ServeCallLog(const CallLogStore& callLog) { callLog_ = &callLog; }

    // Starts, stops or restarts the server when [Server] changed. A port
    // that cannot be bound leaves the server stopped, and StateText says why.
    void Apply(const IntegrationSettings& settings);

    // The listener.
    void PassOn(const CallEvent& event);

    // "Listening on port N", the reason it is not, or that it is off.
    const std::string& StateText() const { return state_; }
    // The port it listens on; 0 when it does not.
    std::uint16_t Port() const { return server_.Port(); }

private:
    void Restart(const LineServerSettings& settings);
    void Stop();
    LineHistory History(std::size_t limit) const;

    CallTimeReader readTime_;
    LineServer server_;
    const CallLogStore* callLog_ = nullptr;
    std::optional<LineServerSettings> applied_;
    std::string state_ = "The line server is switched off";
};
